#pragma once
// DOS file names on Linux: "\" and "/" both separate, a drive prefix "X:" is kept as text,
// lookups for reading match case-insensitively within their directory (an exact match wins),
// and wildcard searches return the directory's regular files sorted by name. Names are code
// page 866 texts; the host names are their UTF-8 form.
#include <cstddef>
#include <string>
#include <vector>

// The host path for a DOS name. For an existing file each component is matched
// case-insensitively; a file to be created keeps the name as built.
std::string host_path(const char* dos_name);
// The host path of a file to be created: the directories are looked up as above, the file's
// own name is kept exactly as built.
std::string host_path_for_create(const char* dos_name);
// The device file of a DOS device name (COM1, COM2, LPT1 to LPT3, PRN, with an optional ":"),
// or "" when the name is none. DRAVINOX_<NAME> in the environment points a name elsewhere.
std::string dos_device_path(const char* dos_name);
bool dos_file_exists(const char* dos_name);   // a file, not a directory
bool dos_entry_exists(const char* dos_name);  // anything at that name: file, directory, FIFO, device
// Whether the host form of a name keeps within Linux's limits: every name part up to 255
// bytes, the whole name up to 4095. Longer names are refused, never cut.
bool dos_name_fits(const char* dos_name);
bool dos_has_wildcard(const char* dos_name);
long dos_file_length(const char* dos_name);  // -1 when it does not exist
int dos_remove(const char* dos_name);        // 0 on success, else errno
int dos_rename(const char* old_name, const char* new_name);

// DOS wildcard match of one name part ("*" and "?", case-insensitive, "?" may match nothing
// at the end of the base name or the extension, as on DOS).
bool dos_wildcard_match(const char* pattern, const char* name);

// Find first / find next over the regular files of the pattern's directory, sorted bytewise.
// Names beginning with "." are found by an exact name or a pattern that begins with "." only;
// names that code page 866 cannot hold are never found.
struct DosFindState {
    std::vector<std::string> names;  // name parts of the matches, in order
    std::size_t next = 0;
};
bool dos_find_first(const char* pattern, DosFindState& state, std::string& found_name);
bool dos_find_next(DosFindState& state, std::string& found_name);

// Offset of the name part of a DOS path: after its last separator or drive colon.
std::size_t dos_name_offset(const char* dos_name);

// Not an errno value of the system: a file that had to be a regular file is not one.
constexpr int error_not_regular_file = 0x10001;

// The system's error text for an errno value, as the DOS texts read ("No such file or directory").
const char* system_error_text(int errno_value);
