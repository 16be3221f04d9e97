/*
 * Opens, creates, locks and replaces host files while checking what really stands at a name.
 * Existing files are opened without blocking, tested through the descriptor, and then made
 * blocking again and wrapped in a stream. A file is replaced in steps: create a temporary file
 * beside it, write, sync it, then rename it over the final name. The stream owns its descriptor
 * from the moment it is made, and failure paths save errno around the cleanup calls that could
 * change it.
 */
#include "platform/safe_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/dos_files.h"

namespace {

EntryKind kind_of(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return EntryKind::regular;
    if (S_ISDIR(info.st_mode)) return EntryKind::directory;
    return EntryKind::other;
}

// A descriptor opened without waiting becomes an ordinary blocking one again.
void clear_non_blocking(int descriptor) {
    // The flags are read first so that the others survive when O_NONBLOCK is taken out.
    int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
}

// Takes over the descriptor: closing the stream closes it, and if no stream can be made it is
// closed here, with the errno of fdopen kept.
std::FILE* stream_of(int descriptor, const char* mode) {
    std::FILE* file = fdopen(descriptor, mode);
    if (!file) {
        int saved = errno;
        close(descriptor);
        errno = saved;
    }
    return file;
}

bool is_regular_descriptor(int descriptor) {
    struct stat info;
    return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// Opens without waiting (a FIFO would wait for a writer), then keeps only a regular file.
std::FILE* open_checked(const std::string& path, int flags, bool update) {
    int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    // The test is made on the open descriptor, not on the path, so it holds for the very file that
    // will be read even if the name has changed since.
    if (!is_regular_descriptor(descriptor)) {
        close(descriptor);
        errno = error_not_regular_file;
        return nullptr;
    }
    clear_non_blocking(descriptor);
    return stream_of(descriptor, update ? "r+b" : "rb");
}

// Keeps the slash so that a file name can be appended: "/out/A.PLT" gives "/out/", and "A.PLT"
// gives "", the current directory.
std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

void pause_briefly() {
    timespec tenth{0, 100000000};
    nanosleep(&tenth, nullptr);
}

}  // namespace

std::FILE* open_regular_file(const std::string& path, bool update) {
    // Looked at before opening: opening a device may already do something to it.
    if (entry_kind(path) != EntryKind::regular && entry_kind(path) != EntryKind::none) {
        errno = error_not_regular_file;
        return nullptr;
    }
    return open_checked(path, update ? O_RDWR : O_RDONLY, update);
}

std::FILE* create_private_file(const std::string& path, bool read_too) {
    // A missing file is fine here. Should something appear at the name after this, O_EXCL makes
    // the open below fail instead of using it.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
    int flags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | (read_too ? O_RDWR : O_WRONLY);
    int descriptor = open(path.c_str(), flags, 0666);
    if (descriptor < 0) return nullptr;
    return stream_of(descriptor, read_too ? "w+b" : "wb");
}

std::FILE* open_private_file(const std::string& path, bool update) {
    return open_checked(path, O_NOFOLLOW | (update ? O_RDWR : O_RDONLY), update);
}

std::FILE* create_file_beside(const std::string& final_path, std::string& temporary_path) {
    struct stat old_file;
    // Decides the permissions: those of an existing regular file are copied, otherwise 0666 less
    // the umask applies.
    bool keep_mode = stat(final_path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
    std::string directory = directory_of(final_path);
    // Hidden and short, so that it never matches a wildcard nor outgrows a name part.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        // For "/out/A.PLT" and process 123 the first try is "/out/.DRAVINOX-123-1.TMP". Staying in
        // the same directory lets the later rename work without copying between file systems.
        temporary_path = directory + ".DRAVINOX-" + std::to_string(getpid()) + "-" +
                         std::to_string(attempt) + ".TMP";
        int descriptor = open(temporary_path.c_str(),
                              O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC,
                              keep_mode ? 0600 : 0666);
        if (descriptor < 0) {
            // A taken name, such as one left by an earlier process with the same number, just
            // leads to the next attempt number.
            if (errno == EEXIST) continue;
            temporary_path.clear();
            return nullptr;
        }
        // The file starts as 0600, so it is not open to others before this; fchmod also sets bits
        // that the umask would have removed.
        if (keep_mode) fchmod(descriptor, old_file.st_mode & 07777);
        std::FILE* file = stream_of(descriptor, "w+b");
        if (!file) {
            int saved = errno;
            unlink(temporary_path.c_str());
            temporary_path.clear();
            errno = saved;
        }
        return file;
    }
    temporary_path.clear();
    errno = EEXIST;
    return nullptr;
}

int sync_file(std::FILE* file) {
    // fsync knows nothing of the stream's own buffer, so that has to be flushed to the system
    // first.
    if (std::fflush(file) != 0) return -1;
    int descriptor = fileno(file);
    if (descriptor < 0) return 0;
    // EINVAL means that this kind of descriptor cannot be synced, which counts as success.
    return fsync(descriptor) == 0 || errno == EINVAL ? 0 : -1;
}

void start_writing_back(std::FILE* file) {
    int descriptor = fileno(file);
    // Offset 0 with length 0 covers the whole file to its end. Bytes still in the stream's buffer
    // are not included.
    if (descriptor >= 0) sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int sync_written_part(std::FILE* file) {
    int descriptor = fileno(file);
    // Does not flush the stream, so it covers what has already been handed to the system.
    if (descriptor < 0 || fdatasync(descriptor) == 0 || errno == EINVAL) return 0;
    return errno != 0 ? errno : EIO;
}

int replace_with(const std::string& temporary_path, const std::string& final_path) {
    // rename replaces a symbolic link at final_path itself, not the file it leads to; final_target
    // gives the path behind the link.
    return rename(temporary_path.c_str(), final_path.c_str()) == 0 ? 0 : -1;
}

int remove_host_file(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : -1; }

EntryKind entry_kind(const std::string& path) {
    struct stat info;
    // A link that leads nowhere counts as none here, whereas own_entry_kind reports it as other.
    if (stat(path.c_str(), &info) != 0) return EntryKind::none;
    return kind_of(info);
}

EntryKind own_entry_kind(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return EntryKind::none;
    return kind_of(info);
}

std::string final_target(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    // A link whose target does not exist cannot be resolved, and its own path is returned.
    if (realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

bool writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

std::FILE* open_locked_file(const std::string& path, int (*wait_poll)(bool first_wait)) {
    // Declared outside the loop, so wait_poll sees true once per call, even when a later attempt
    // has to wait again.
    bool first_wait = true;
    // A link or FIFO planted again and again cannot keep the program here.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // There is no O_TRUNC because another process may hold the lock; the contents are emptied
        // once the lock is ours.
        int descriptor =
            open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno != ELOOP) return nullptr;
            // A symbolic link at the name: replaced, never written through.
            if (unlink(path.c_str()) != 0) return nullptr;
            continue;
        }
        struct stat opened;
        if (fstat(descriptor, &opened) != 0) {
            int saved = errno;
            close(descriptor);
            errno = saved;
            return nullptr;
        }
        if (!S_ISREG(opened.st_mode)) {
            close(descriptor);
            if (S_ISDIR(opened.st_mode)) {
                errno = error_not_regular_file;
                return nullptr;
            }
            if (unlink(path.c_str()) != 0) return nullptr;
            continue;
        }
        clear_non_blocking(descriptor);
        while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                int saved = errno;
                close(descriptor);
                errno = saved;
                return nullptr;
            }
            if (wait_poll && wait_poll(first_wait) == 0) {
                close(descriptor);
                // Zero tells the caller that the wait was stopped, not that something failed.
                errno = 0;
                return nullptr;
            }
            first_wait = false;
            pause_briefly();
        }
        // While this run waited, the name may have come to stand for another file: the lock
        // must be that of the file the name stands for now.
        struct stat at_name;
        // Device and inode together identify a file. Without this comparison two processes could
        // each hold a lock on a different file under the same name.
        if (lstat(path.c_str(), &at_name) != 0 || at_name.st_ino != opened.st_ino ||
            at_name.st_dev != opened.st_dev) {
            close(descriptor);
            continue;
        }
        if (ftruncate(descriptor, 0) != 0) {
            int saved = errno;
            close(descriptor);
            errno = saved;
            return nullptr;
        }
        // The flock belongs to the open file, so it lasts until this stream is closed.
        return stream_of(descriptor, "w+b");
    }
    errno = ELOOP;
    return nullptr;
}
