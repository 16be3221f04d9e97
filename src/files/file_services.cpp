#include "files/file_services.h"

#include <stdio_ext.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/input_bytes.h"
#include "platform/background_writes.h"
#include "platform/dos_files.h"
#include "platform/memory_figures.h"
#include "platform/safe_files.h"

StreamSlot input_stream;
StreamSlot output_stream;
StreamSlot report_stream;

namespace {
void unreported_text(const char*, const char*) {}
void unreported_message(const char*, int) {}
}  // namespace

// Constant-initialized, so that the installation by the reporting at start-up is never undone.
FileFailureReporting file_failure_reporting = {unreported_text, unreported_message};
StreamSlot element_stream;
StreamSlot segment_stream;
StreamSlot reorder_stream;

namespace {

// The names under which the open streams were opened, as the callers spelled them, and the
// buffer each binary stream was given (released after its close).
struct OpenFileEntry {
    std::string name;
    char* buffer = nullptr;
    std::FILE* file = nullptr;  // the file under a text stream (the stream itself when binary)
};
struct FileNameTable {
    std::map<std::FILE*, OpenFileEntry> names;
};
FileNameTable file_name_table;

// Streams whose writes the writing thread makes (work files and replacements on the disk).
struct BackgroundStreams {
    std::vector<std::FILE*> streams;
};
BackgroundStreams background_streams;

bool in_background(std::FILE* stream) {
    for (std::FILE* kept : background_streams.streams)
        if (kept == stream) return true;
    return false;
}

// Binary streams carry whole drawings (input, work files, output): a large buffer moves them in
// few system calls. The stream library's own choice is the file system's block, 4 KB.
constexpr std::size_t binary_buffer_size = 65536;

// Text streams: "\n" goes out as CR LF, and CR LF or LF comes in as "\n". The cookie stream is
// unbuffered, so its position is always the position in the file itself.
struct TextStream {
    std::FILE* file;
};

ssize_t text_read(void* cookie, char* buffer, size_t size) {
    std::FILE* file = static_cast<TextStream*>(cookie)->file;
    size_t count = 0;
    while (count < size) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (count == 0 && std::ferror(file)) return -1;
    return static_cast<ssize_t>(count);
}

ssize_t text_write(void* cookie, const char* buffer, size_t size) {
    std::FILE* file = static_cast<TextStream*>(cookie)->file;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] != '\n') continue;
        if (std::fwrite(buffer + start, 1, i - start, file) != i - start) return -1;
        if (std::fwrite("\r\n", 1, 2, file) != 2) return -1;
        start = i + 1;
    }
    if (std::fwrite(buffer + start, 1, size - start, file) != size - start) return -1;
    // Each write reaches the file at once, so a reader of a file still open for writing (the
    // run report, shown while it stays open across runs) sees every line.
    if (std::fflush(file) != 0) return -1;
    return static_cast<ssize_t>(size);
}

int text_seek(void* cookie, off64_t* position, int origin) {
    std::FILE* file = static_cast<TextStream*>(cookie)->file;
    if (fseeko(file, *position, origin) != 0) return -1;
    *position = ftello(file);
    return *position < 0 ? -1 : 0;
}

int text_close(void* cookie) {
    auto* text = static_cast<TextStream*>(cookie);
    int result = std::fclose(text->file);
    std::free(text);
    return result;
}

std::FILE* open_text_stream(std::FILE* file, bool writing) {
    auto* text = static_cast<TextStream*>(std::malloc(sizeof(TextStream)));
    if (!text) {
        std::fclose(file);
        errno = ENOMEM;
        return nullptr;
    }
    text->file = file;
    cookie_io_functions_t functions{text_read, text_write, text_seek, text_close};
    std::FILE* stream = fopencookie(text, writing ? "w" : "r", functions);
    if (!stream) {
        int saved = errno;
        text_close(text);
        errno = saved;
        return nullptr;
    }
    setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

bool ends_with_case_blind(const char* text, const char* end) {
    std::size_t length = std::strlen(text);
    std::size_t end_length = std::strlen(end);
    if (length < end_length) return false;
    for (std::size_t i = 0; i < end_length; ++i) {
        char a = text[length - end_length + i];
        char b = end[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

// The program's own work files: nothing planted at their names is ever followed.
bool is_work_file(const char* name) { return ends_with_case_blind(name, ".$WF"); }

// Opens a DOS name: reading and updating look the name up case-insensitively, creating keeps
// it. Whatever is read must be a regular file; work files are made afresh, exclusively.
std::FILE* open_host_file(const char* name, const char* mode, std::FILE*& file) {
    bool text = std::strchr(mode, 't') != nullptr;
    bool update = std::strchr(mode, '+') != nullptr;
    bool reading = mode[0] == 'r';
    if (is_work_file(name)) {
        file = reading ? open_private_file(host_path(name), update)
                       : create_private_file(host_path_for_create(name), update);
    } else if (reading) {
        file = open_regular_file(host_path(name), update);
    } else {
        std::string host_mode;
        for (const char* p = mode; *p; ++p)
            if (*p != 't' && *p != 'b') host_mode += *p;
        host_mode += 'b';
        file = std::fopen(host_path_for_create(name).c_str(), host_mode.c_str());
    }
    if (!file) return nullptr;
    if (!text) return file;
    return open_text_stream(file, !reading);
}

void report_system_error(const char* name, int error_number) {
    file_failure_reporting.report_text(name, system_error_text(error_number));
}

const char* name_of(std::FILE* stream) {
    auto entry = file_name_table.names.find(stream);
    return entry == file_name_table.names.end() ? "" : entry->second.name.c_str();
}

// Text streams are unbuffered on purpose (each write reaches the file at once); a binary
// stream without room for its large buffer keeps the library's own.
char* give_large_buffer(std::FILE* stream, const char* mode) {
    if (std::strchr(mode, 't') != nullptr) return nullptr;
    auto* buffer = static_cast<char*>(std::malloc(binary_buffer_size));
    if (!buffer) return nullptr;
    if (std::setvbuf(stream, buffer, _IOFBF, binary_buffer_size) != 0) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

void pen_file_name(char* buffer, std::size_t size, const char* format, int16_t pen) {
    std::snprintf(buffer, size, format, static_cast<int>(pen));
}

// The work files that are not a pen's: the optimizer's, the schematic conversion's and the
// preview's.
constexpr const char* work_file_names[] = {"TMP.$WF", "INPDIF.$WF", "OUTPDIF.$WF", "$PREVIEW.$WF", "$TRAVEL.$WF"};

// A missing directory is "Path not found", as DOS tells it apart from a missing file.
void report_open_failure(const char* name, int error_number) {
    std::size_t name_offset = dos_name_offset(name);
    if (error_number == ENOENT && name_offset > 0) {
        std::string directory(name, name_offset);
        struct stat info;
        if (stat(host_path(directory.c_str()).c_str(), &info) != 0) error_number = ENOTDIR;
    }
    report_system_error(name, error_number);
}

void keep_in_slot(StreamSlot& slot, std::FILE* stream, std::FILE* file, const char* name, const char* mode) {
    slot.stream = stream;
    OpenFileEntry& entry = file_name_table.names[stream];
    entry.name = name;
    entry.file = file;
    entry.buffer = give_large_buffer(stream, mode);
}

// A file written under a temporary name, waiting to take the place of its final name.
struct Replacement {
    std::string temporary_path;
    std::string final_path;
    std::string name;          // as the caller spelled it, for the reports
    std::FILE* stream = nullptr;  // while it is open
    StreamSlot* slot = nullptr;
    bool failed = false;          // its close failed (reported): it never takes the old one's place
};
struct ReplacementTable {
    std::vector<Replacement> pending;
};
ReplacementTable replacements;

void drop_stream(StreamSlot& slot);

void throw_away(const Replacement& entry) {
    if (entry.stream && entry.slot->stream == entry.stream) drop_stream(*entry.slot);
    if (!entry.temporary_path.empty()) remove_host_file(entry.temporary_path);
}

Replacement* replacement_of(std::FILE* stream) {
    for (Replacement& entry : replacements.pending)
        if (entry.stream == stream && stream != nullptr) return &entry;
    return nullptr;
}

// What the writing thread holds for a stream is written before anything else is done with the
// stream: 1, or 0 when one of its writes failed, reported here once (a replacement it was
// writing is then never put in place).
int settle_stream(std::FILE* stream) {
    if (stream == nullptr || !in_background(stream)) return 1;
    if (finish_background_writes(stream) == 0) return 1;
    if (Replacement* replacement = replacement_of(stream)) replacement->failed = true;
    file_failure_reporting.report_message_number(name_of(stream), 171);
    return 0;
}

// The stream is closed next: what it gave the thread is written, a failure no longer matters.
void leave_background(std::FILE* stream) {
    if (!in_background(stream)) return;
    finish_background_writes(stream);
    std::vector<std::FILE*>& streams = background_streams.streams;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (streams[i] != stream) continue;
        streams[i] = streams.back();
        streams.pop_back();
        break;
    }
}

struct DirectoryLock {
    std::FILE* stream = nullptr;  // the stream whose file holds the lock, while it is open
};
DirectoryLock directory_lock;

// Closes a stream without writing what is still buffered (a stream being thrown away).
void drop_stream(StreamSlot& slot) {
    if (!slot.is_open()) return;
    std::FILE* stream = slot.stream;
    char* buffer = nullptr;
    auto entry = file_name_table.names.find(stream);
    if (entry != file_name_table.names.end()) {
        buffer = entry->second.buffer;
        file_name_table.names.erase(entry);
    }
    if (directory_lock.stream == stream) directory_lock.stream = nullptr;
    slot.stream = nullptr;
    leave_background(stream);
    __fpurge(stream);
    std::fclose(stream);
    std::free(buffer);
}

// The one pattern that may delete more than one file: NAME.P?? on a base without wildcards.
bool is_pen_file_pattern(const char* pattern) {
    std::size_t length = std::strlen(pattern);
    if (length < 5 || !ends_with_case_blind(pattern, ".P??")) return false;
    std::string base(pattern, length - 4);
    std::size_t name_offset = dos_name_offset(base.c_str());
    return base.size() > name_offset && !dos_has_wildcard(base.c_str());
}

// The files of a pen-file set NAME.P??: only NAME.P01 to NAME.P99 belong to it, never
// NAME.P00, NAME.PEN or NAME.PRN. As DOS names with the pattern's directory.
std::vector<std::string> pen_file_set(const char* pattern) {
    std::vector<std::string> names;
    std::size_t name_offset = dos_name_offset(pattern);
    DosFindState search;
    std::string found;
    for (bool more = dos_find_first(pattern, search, found); more; more = dos_find_next(search, found)) {
        const char* found_dot = std::strrchr(found.c_str(), '.');
        if (!found_dot || std::strlen(found_dot) != 4) continue;
        const char* digits = found_dot + 2;
        bool both_digits = digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9';
        if (!both_digits || std::atoi(digits) == 0) continue;
        names.push_back(std::string(pattern, name_offset) + found);
    }
    return names;
}

}  // namespace

int open_file(StreamSlot& slot, const char* name, const char* mode) {
    if (slot.is_open() && !close_file(slot)) return 0;
    errno = 0;
    std::FILE* file = nullptr;
    std::FILE* stream = open_host_file(name, mode, file);
    if (!stream) {
        report_open_failure(name, errno);
        return 0;
    }
    keep_in_slot(slot, stream, file, name, mode);
    return 1;
}

int open_replacement(StreamSlot& slot, const char* name, const char* mode, bool follow_link) {
    if (slot.is_open() && !close_file(slot)) return 0;
    std::string final_path = host_path_for_create(name);
    // An existing file of another spelling is the one replaced; its directory is the same.
    std::string existing = host_path(name);
    if (own_entry_kind(existing) == EntryKind::none) existing = final_path;
    if (follow_link) final_path = existing = final_target(existing);
    EntryKind kind = entry_kind(existing);
    if (kind == EntryKind::directory) {
        report_system_error(name, EISDIR);
        return 0;
    }
    // A device or FIFO the user named is written as it is: it cannot be replaced.
    if (kind == EntryKind::other) return open_file(slot, name, mode);
    if (kind == EntryKind::regular && !writable(existing)) {
        report_system_error(name, EACCES);
        return 0;
    }
    errno = 0;
    std::string temporary_path;
    std::FILE* file = create_file_beside(final_path, temporary_path);
    if (!file) {
        report_open_failure(name, errno);
        return 0;
    }
    std::FILE* stream = std::strchr(mode, 't') != nullptr ? open_text_stream(file, true) : file;
    if (!stream) {
        int error_number = errno;
        remove_host_file(temporary_path);
        report_system_error(name, error_number);
        return 0;
    }
    keep_in_slot(slot, stream, file, name, mode);
    replacements.pending.push_back(Replacement{temporary_path, final_path, name, stream, &slot});
    return 1;
}

void write_slot_in_background(StreamSlot& slot) {
    std::FILE* stream = slot.stream;
    if (stream == nullptr || in_background(stream)) return;
    const char* name = name_of(stream);
    if (replacement_of(stream) || is_work_file(name)) background_streams.streams.push_back(stream);
}

void write_back_replacement(StreamSlot& slot) {
    if (!slot.stream || !replacement_of(slot.stream)) return;
    if (in_background(slot.stream))
        write_back_in_background(slot.stream);
    else
        start_writing_back(slot.stream);
}

int commit_replacements(StreamSlot& slot, const char* old_files) {
    // One still open is closed (and so brought to the disk) first.
    int result = 1;
    Replacement* open_one = replacement_of(slot.stream);
    if (open_one && open_one->slot == &slot && !close_file(slot)) result = 0;
    std::vector<Replacement> mine;
    std::vector<Replacement> others;
    for (Replacement& entry : replacements.pending) (entry.slot == &slot ? mine : others).push_back(entry);
    replacements.pending = std::move(others);
    // Nothing written: the old files stay as they are.
    if (mine.empty()) return result;
    // The old files are looked up before the new ones take their names.
    std::vector<std::string> old_paths;
    if (old_files && old_files[0] != '\0') {
        if (is_pen_file_pattern(old_files)) {
            for (const std::string& old_name : pen_file_set(old_files))
                old_paths.push_back(host_path(old_name.c_str()));
        } else if (!dos_has_wildcard(old_files)) {
            std::string old_path = host_path(old_files);
            if (own_entry_kind(old_path) != EntryKind::none &&
                own_entry_kind(old_path) != EntryKind::directory)
                old_paths.push_back(old_path);
        }
    }
    for (const Replacement& entry : mine)
        if (entry.failed) result = 0;
    std::vector<std::string> new_paths;
    for (Replacement& entry : mine) {
        if (result == 0) break;
        if (replace_with(entry.temporary_path, entry.final_path) != 0) {
            report_system_error(entry.name.c_str(), errno);
            result = 0;
            break;
        }
        entry.temporary_path.clear();
        new_paths.push_back(entry.final_path);
    }
    if (result == 0) {
        for (const Replacement& entry : mine) throw_away(entry);
        return 0;
    }
    // Old files that no new file replaced by name (another spelling, a pen no longer drawn).
    for (const std::string& old_path : old_paths) {
        bool replaced = false;
        for (const std::string& new_path : new_paths) replaced = replaced || new_path == old_path;
        if (!replaced) remove_host_file(old_path);
    }
    return 1;
}

void abandon_replacements(StreamSlot& slot) {
    // What the slot was writing goes too, also when it was a device written as it is.
    drop_stream(slot);
    std::vector<Replacement> others;
    for (const Replacement& entry : replacements.pending) {
        if (entry.slot == &slot)
            throw_away(entry);
        else
            others.push_back(entry);
    }
    replacements.pending = std::move(others);
}

void abandon_replacements() {
    for (const Replacement& entry : replacements.pending) throw_away(entry);
    replacements.pending.clear();
}

void discard_stream(StreamSlot& slot) { drop_stream(slot); }

int replacements_pending() { return static_cast<int>(replacements.pending.size()); }

int open_report_file(StreamSlot& slot, const char* name, int (*wait_poll)(bool first_wait)) {
    if (slot.is_open() && !close_file(slot)) return 0;
    errno = 0;
    std::FILE* file = open_locked_file(host_path_for_create(name), wait_poll);
    if (!file) {
        // A wait stopped by the user is no failure of the file.
        if (errno != 0) report_open_failure(name, errno);
        return 0;
    }
    std::FILE* stream = open_text_stream(file, true);
    if (!stream) {
        report_system_error(name, errno);
        return 0;
    }
    keep_in_slot(slot, stream, file, name, "wt");
    directory_lock.stream = stream;
    return 1;
}

bool holds_directory_lock() { return directory_lock.stream != nullptr; }

// A stream that was only read, closed on the writing thread; any other closed here.
void close_read_stream_in_background(StreamSlot& slot) {
    if (!slot.is_open()) return;
    std::FILE* stream = slot.stream;
    auto entry = file_name_table.names.find(stream);
    if (__fwritable(stream) || in_background(stream) || replacement_of(stream) || directory_lock.stream == stream ||
        entry == file_name_table.names.end() || (entry->second.file != nullptr && entry->second.file != stream)) {
        close_file(slot);
        return;
    }
    char* buffer = entry->second.buffer;
    file_name_table.names.erase(entry);
    slot.stream = nullptr;
    close_in_background(stream, buffer);
}

int close_file(StreamSlot& slot) {
    if (&slot == &input_stream) forget_input_bytes();
    if (!slot.is_open()) return 1;
    std::FILE* stream = slot.stream;
    int settled = settle_stream(stream);
    leave_background(stream);
    std::string name;
    char* buffer = nullptr;
    std::FILE* file = stream;
    auto entry = file_name_table.names.find(stream);
    if (entry != file_name_table.names.end()) {
        name = std::move(entry->second.name);
        buffer = entry->second.buffer;
        if (entry->second.file) file = entry->second.file;
        file_name_table.names.erase(entry);
    }
    slot.stream = nullptr;
    if (directory_lock.stream == stream) directory_lock.stream = nullptr;
    errno = 0;
    // A file that is to take the place of another reaches the disk whole before it does.
    int synced = 0;
    Replacement* replacement = replacement_of(stream);
    if (replacement) {
        replacement->stream = nullptr;
        if (std::fflush(stream) != 0 || sync_file(file) != 0) synced = errno != 0 ? errno : EIO;
    }
    int closed = std::fclose(stream);
    int error_number = synced != 0 ? synced : errno;
    if (synced != 0) closed = EOF;
    if (replacement && closed != 0) replacement->failed = true;
    // The stream wrote its last bytes from this buffer while it closed.
    std::free(buffer);
    if (!settled) return 0;
    if (closed != 0) {
        report_system_error(name.c_str(), error_number);
        return 0;
    }
    return 1;
}

int open_pen_element_file(int16_t pen, const char* mode) {
    char name[16];
    pen_file_name(name, sizeof name, "TR%i.$WF", pen);
    return open_file(element_stream, name, mode);
}

int open_pen_segment_file(int16_t pen, const char* mode) {
    char name[16];
    pen_file_name(name, sizeof name, "SG%i.$WF", pen);
    return open_file(segment_stream, name, mode);
}

int delete_pen_files(int16_t pen) {
    // The names go at once; the pages of the files go with their last close, on the writing
    // thread when the stream was only read.
    char name[16];
    pen_file_name(name, sizeof name, "TR%i.$WF", pen);
    dos_remove(name);
    pen_file_name(name, sizeof name, "SG%i.$WF", pen);
    dos_remove(name);
    close_read_stream_in_background(segment_stream);
    close_read_stream_in_background(element_stream);
    return 1;
}

int read_block(void* buffer, std::size_t size, std::size_t count, StreamSlot& slot) {
    if (count == 0 || size == 0) return 1;
    if (!settle_stream(slot.stream)) return 0;
    if (slot.is_open() && fread_unlocked(buffer, size, count, slot.stream) == count) return 1;
    file_failure_reporting.report_message_number(stream_file_name(slot), 172);
    return 0;
}

namespace {

// A few bytes (an AP word, a work element) go into the stream's buffer byte by byte: the call
// of fwrite costs more than they do. One thread: the stream's lock would only cost time.
bool put_bytes(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
    std::size_t length = size * count;
    if (length > 16) return fwrite_unlocked(buffer, size, count, stream) == count;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    for (std::size_t i = 0; i < length; ++i)
        if (putc_unlocked(bytes[i], stream) == EOF) return false;
    return true;
}

}  // namespace

int write_block(const void* buffer, std::size_t size, std::size_t count, StreamSlot& slot) {
    if (count == 0 || size == 0) return 1;
    if (slot.is_open() && in_background(slot.stream)) {
        if (background_write_failed(slot.stream) && !settle_stream(slot.stream)) return 0;
        std::size_t length = size * count;
        std::size_t queued = write_in_background(slot.stream, buffer, length);
        if (queued == length) return 1;
        // Without memory for the copies the rest is written here, after what went before it.
        if (!settle_stream(slot.stream)) return 0;
        if (put_bytes(static_cast<const char*>(buffer) + queued, 1, length - queued, slot.stream)) return 1;
        file_failure_reporting.report_message_number(stream_file_name(slot), 171);
        return 0;
    }
    if (slot.is_open() && put_bytes(buffer, size, count, slot.stream)) return 1;
    file_failure_reporting.report_message_number(stream_file_name(slot), 171);
    return 0;
}

uint8_t* take_transfer_block() {
    uint8_t* block = background_block();
    if (block == nullptr) file_failure_reporting.report_text(nullptr, system_error_text(ENOMEM));
    return block;
}

int write_whole_block(uint8_t*& block, std::size_t length, StreamSlot& slot) {
    if (length == 0) return 1;
    if (!slot.is_open() || !in_background(slot.stream)) return write_block(block, 1, length, slot);
    if (background_write_failed(slot.stream) && !settle_stream(slot.stream)) return 0;
    uint8_t* next = background_block();
    if (next == nullptr) return write_block(block, 1, length, slot);
    hand_over_in_background(slot.stream, block, length);
    block = next;
    return 1;
}

int seek_file(StreamSlot& slot, long offset, int origin) {
    if (!slot.is_open()) {
        file_failure_reporting.report_text(nullptr, system_error_text(EBADF));
        return 0;
    }
    if (!settle_stream(slot.stream)) return 0;
    errno = 0;
    if (std::fseek(slot.stream, offset, origin) == 0) return 1;
    report_system_error(stream_file_name(slot), errno);
    return 0;
}

int check_stream_error(StreamSlot& slot) {
    if (!settle_stream(slot.stream)) return 0;
    if (!slot.is_open() || !std::ferror(slot.stream)) return 1;
    report_system_error(stream_file_name(slot), errno);
    return 0;
}

int filerdwr_huge(int direction, void* block, std::size_t size, uint32_t count, StreamSlot& slot) {
    // The staging buffer is what a 16-bit near heap would give: its free room less 500 bytes,
    // and never more than 64 KB.
    uint32_t free_near = memory_figures.free_near_heap;
    std::size_t staging_size = free_near > 500 ? free_near - 500 : 0;
    if (staging_size > 0xFFFF) staging_size = 0xFFFF;
    std::size_t per_pass = size ? staging_size / size : 0;
    if (per_pass == 0) {
        file_failure_reporting.report_text(nullptr, "FILERDWR_HUGE Error");
        return 0;
    }
    BlockSlot staging;
    if (!alloc_block(staging, staging_size)) return 0;
    auto* position = static_cast<unsigned char*>(block);
    uint32_t left = count;
    int result = 1;
    while (left > 0) {
        std::size_t records = left < per_pass ? left : per_pass;
        std::size_t bytes = records * size;
        if (direction == 0) {
            if (!read_block(staging.block, size, records, slot)) {
                result = 0;
                break;
            }
            std::memcpy(position, staging.block, bytes);
        } else {
            std::memcpy(staging.block, position, bytes);
            if (!write_block(staging.block, size, records, slot)) {
                result = 0;
                break;
            }
        }
        position += bytes;
        left -= static_cast<uint32_t>(records);
    }
    free_block(staging);
    return result;
}

int alloc_block(BlockSlot& slot, std::size_t size) {
    free_block(slot);
    void* block = std::malloc(size ? size : 1);
    if (!block) {
        file_failure_reporting.report_text(nullptr, system_error_text(ENOMEM));
        return 0;
    }
    slot.block = block;
    slot.size = size;
    return 1;
}

void free_block(BlockSlot& slot) {
    std::free(slot.block);
    slot.block = nullptr;
    slot.size = 0;
}

int delete_matching_files(const char* pattern) {
    if (is_pen_file_pattern(pattern)) {
        int deleted = 0;
        for (const std::string& name : pen_file_set(pattern))
            if (dos_remove(name.c_str()) == 0) ++deleted;
        return deleted;
    }
    // Any other pattern names one file or none: a wildcard that reached here from a name
    // nobody typed must never take a user's files with it.
    if (dos_has_wildcard(pattern) || !dos_file_exists(pattern)) return 0;
    return dos_remove(pattern) == 0 ? 1 : 0;
}

namespace {

// Whether a name (any case) is one of the program's work files: TR<pen>.$WF, SG<pen>.$WF for
// pens 0 to 24 as "%i" writes them, or one of the fixed names.
bool is_own_work_file(const std::string& found) {
    std::string name = found;
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* fixed : work_file_names)
        if (name == fixed) return true;
    char own[16];
    for (int pen = 0; pen <= 24; ++pen) {
        for (const char* format : {"TR%i.$WF", "SG%i.$WF"}) {
            pen_file_name(own, sizeof own, format, static_cast<int16_t>(pen));
            if (name == own) return true;
        }
    }
    return false;
}

}  // namespace

int delete_work_files() {
    // One look at the directory; each file found is deleted by its own name, and only if it
    // is one of ours.
    DosFindState search;
    std::string found;
    std::vector<std::string> ours;
    for (bool more = dos_find_first("*.$WF", search, found); more; more = dos_find_next(search, found))
        if (is_own_work_file(found)) ours.push_back(found);
    int deleted = 0;
    for (const std::string& name : ours)
        if (dos_remove(name.c_str()) == 0) ++deleted;
    return deleted;
}

const char* stream_file_name(const StreamSlot& slot) {
    return slot.is_open() ? name_of(slot.stream) : "";
}

long stream_position(const StreamSlot& slot) {
    if (!settle_stream(slot.stream)) return -1;
    return slot.is_open() ? std::ftell(slot.stream) : -1;
}

void zero_point(Point& point) {
    point.x = 0;
    point.y = 0;
}

void copy_point(Point& destination, const Point& source) { destination = source; }

int32_t point_distance(const Point& a, const Point& b) {
    // The differences are 32-bit, as the geometry code keeps them.
    auto dx = static_cast<int32_t>(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x));
    auto dy = static_cast<int32_t>(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y));
    double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (distance >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(distance);
}
