#include "platform/dos_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage866.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string folded(const std::string& cp866_name) {
    std::string out = cp866_name;
    for (char& c : out) c = static_cast<char>(cp866_upper(static_cast<uint8_t>(c)));
    return out;
}

bool host_exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The entry of directory whose name equals component ignoring case; "" when none. The exact
// spelling wins; among other spellings the bytewise first, so a lookup is deterministic.
std::string find_entry(const std::string& directory, const std::string& component) {
    std::string host_component = cp866_to_utf8(component.c_str());
    if (host_exists(join(directory, host_component))) return host_component;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing) return "";
    std::string wanted = folded(component);
    std::string best;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // A name that code page 866 cannot hold can never be named inside the program.
        if (!fits_cp866(name.c_str())) continue;
        if (folded(utf8_to_cp866(name.c_str())) != wanted) continue;
        if (best.empty() || name < best) best = name;
    }
    closedir(listing);
    return best;
}

// Splits a DOS name into its components; absolute tells whether it starts at the root.
std::vector<std::string> components_of(const char* dos_name, bool& absolute) {
    std::vector<std::string> parts;
    absolute = is_separator(dos_name[0]);
    std::string part;
    for (const char* p = dos_name; *p; ++p) {
        if (is_separator(*p)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Looks up the first `resolved` components case-insensitively, the rest as built.
std::string resolve(const char* dos_name, std::size_t keep_last) {
    bool absolute = false;
    std::vector<std::string> parts = components_of(dos_name, absolute);
    std::string path = absolute ? "/" : "";
    bool found_so_far = true;
    std::size_t resolved = parts.size() > keep_last ? parts.size() - keep_last : 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string host_part = cp866_to_utf8(parts[i].c_str());
        if (found_so_far && i < resolved && parts[i] != "." && parts[i] != "..") {
            std::string entry = find_entry(path, parts[i]);
            if (entry.empty())
                found_so_far = false;
            else
                host_part = entry;
        }
        path = path.empty() ? host_part : join(path, host_part);
    }
    if (path.empty()) path.push_back('.');
    return path;
}

bool match_part(const char* pattern, const char* pattern_end, const char* name,
                const char* name_end) {
    while (pattern < pattern_end) {
        if (*pattern == '*') return true;  // DOS fills the rest of the part with "?"
        if (name == name_end) {
            if (*pattern != '?') return false;
        } else {
            if (*pattern != '?' && cp866_upper(static_cast<uint8_t>(*pattern)) !=
                                       cp866_upper(static_cast<uint8_t>(*name)))
                return false;
            ++name;
        }
        ++pattern;
    }
    return name == name_end;
}

struct DeviceName {
    const char* name;
    const char* path;
};
constexpr DeviceName device_names[] = {
    {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}, {"LPT1", "/dev/lp0"},
    {"LPT2", "/dev/lp1"},   {"LPT3", "/dev/lp2"},   {"PRN", "/dev/lp0"},
};

struct ErrorText {
    int number;
    const char* text;
};
constexpr ErrorText error_texts[] = {
    {0, "Error 0"},
    {ENOENT, "No such file or directory"},
    {ENOTDIR, "Path not found"},
    {ENAMETOOLONG, "Path not found"},
    {ELOOP, "Path not found"},
    {EMFILE, "Too many open files"},
    {ENFILE, "Too many open files"},
    {EACCES, "Permission denied"},
    {EPERM, "Permission denied"},
    {EROFS, "Permission denied"},
    {EISDIR, "Permission denied"},
    {ETXTBSY, "Permission denied"},
    {EBADF, "Bad file number"},
    {ENOMEM, "Not enough memory"},
    {ENODEV, "No such device"},
    {ENXIO, "No such device"},
    {EINVAL, "Invalid argument"},
    {E2BIG, "Arg list too big"},
    {ENOEXEC, "Exec format error"},
    {EXDEV, "Cross-device link"},
    {EEXIST, "File already exists"},
    {EDOM, "Math argument"},
    {ERANGE, "Result too large"},
    // Not in the DOS list, but a full disk or device must not read as an unknown error.
    {ENOSPC, "No space left on device"},
    {EFBIG, "File too large"},
    {EIO, "Input/output error"},
    // An input, configuration or pen table that is a FIFO, a directory or a device.
    {error_not_regular_file, "Not a regular file"},
};

constexpr std::size_t host_name_part_limit = 255;
constexpr std::size_t host_name_limit = 4095;

}  // namespace

std::size_t dos_name_offset(const char* dos_name) {
    std::size_t offset = 0;
    for (std::size_t i = 0; dos_name[i]; ++i)
        if (is_separator(dos_name[i]) || dos_name[i] == ':') offset = i + 1;
    return offset;
}

std::string dos_device_path(const char* dos_name) {
    std::string name = folded(dos_name);
    if (!name.empty() && name.back() == ':') name.pop_back();
    for (const DeviceName& device : device_names) {
        if (name != device.name) continue;
        std::string variable = std::string("DRAVINOX_") + device.name;
        const char* override_path = std::getenv(variable.c_str());
        return override_path && *override_path ? override_path : device.path;
    }
    return "";
}

std::string host_path(const char* dos_name) {
    std::string device = dos_device_path(dos_name);
    if (!device.empty()) return device;
    return resolve(dos_name, 0);
}

std::string host_path_for_create(const char* dos_name) {
    std::string device = dos_device_path(dos_name);
    if (!device.empty()) return device;
    return resolve(dos_name, 1);
}

bool dos_entry_exists(const char* dos_name) {
    struct stat info;
    return stat(host_path(dos_name).c_str(), &info) == 0;
}

bool dos_name_fits(const char* dos_name) {
    std::string host = cp866_to_utf8(dos_name);
    if (host.size() > host_name_limit) return false;
    std::size_t part = 0;
    for (char c : host) {
        part = is_separator(c) ? 0 : part + 1;
        if (part > host_name_part_limit) return false;
    }
    return true;
}

bool dos_has_wildcard(const char* dos_name) { return std::strpbrk(dos_name, "*?") != nullptr; }

bool dos_file_exists(const char* dos_name) {
    struct stat info;
    return stat(host_path(dos_name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

long dos_file_length(const char* dos_name) {
    struct stat info;
    if (stat(host_path(dos_name).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
    return static_cast<long>(info.st_size);
}

// Deleting and renaming are for files only: a file that happens to be called COM1 or PRN
// must never lead to the device node it would name when opened.
// unlink, not remove: a directory of that name is never taken away.
int dos_remove(const char* dos_name) {
    return unlink(resolve(dos_name, 0).c_str()) == 0 ? 0 : errno;
}

int dos_rename(const char* old_name, const char* new_name) {
    std::string from = resolve(old_name, 0);
    std::string to = resolve(new_name, 1);
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool dos_wildcard_match(const char* pattern, const char* name) {
    // Base name and extension are matched apart; without a dot the extension is empty.
    const char* pattern_dot = std::strrchr(pattern, '.');
    const char* name_dot = std::strrchr(name, '.');
    const char* pattern_end = pattern + std::strlen(pattern);
    const char* name_end = name + std::strlen(name);
    const char* pattern_base_end = pattern_dot ? pattern_dot : pattern_end;
    const char* name_base_end = name_dot ? name_dot : name_end;
    if (!match_part(pattern, pattern_base_end, name, name_base_end)) return false;
    const char* pattern_extension = pattern_dot ? pattern_dot + 1 : pattern_end;
    const char* name_extension = name_dot ? name_dot + 1 : name_end;
    return match_part(pattern_extension, pattern_end, name_extension, name_end);
}

bool dos_find_first(const char* pattern, DosFindState& state, std::string& found_name) {
    state = DosFindState{};
    std::size_t name_offset = dos_name_offset(pattern);
    std::string directory(pattern, name_offset);
    const char* name_pattern = pattern + name_offset;
    // Names that begin with "." are hidden from wildcard listings only: an exact name finds
    // them, and so does a pattern that begins with the "." itself (.KEEP.P??).
    bool show_hidden = !dos_has_wildcard(name_pattern) || name_pattern[0] == '.';
    std::string host_directory = directory.empty() ? "." : host_path(directory.c_str());
    DIR* listing = opendir(host_directory.c_str());
    if (listing) {
        while (dirent* entry = readdir(listing)) {
            if (entry->d_name[0] == '.' && !show_hidden) continue;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            // A name that code page 866 cannot hold would come back with "?" in its place, a
            // wildcard that matches other files: such a file is not found.
            if (!fits_cp866(entry->d_name)) continue;
            std::string name = utf8_to_cp866(entry->d_name);
            if (!dos_wildcard_match(name_pattern, name.c_str())) continue;
            struct stat info;
            std::string path = join(host_directory, entry->d_name);
            if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            state.names.push_back(name);
        }
        closedir(listing);
    }
    std::sort(state.names.begin(), state.names.end());
    return dos_find_next(state, found_name);
}

bool dos_find_next(DosFindState& state, std::string& found_name) {
    if (state.next >= state.names.size()) return false;
    found_name = state.names[state.next++];
    return true;
}

const char* system_error_text(int errno_value) {
    for (const ErrorText& entry : error_texts)
        if (entry.number == errno_value) return entry.text;
    return "Unknown error";
}
