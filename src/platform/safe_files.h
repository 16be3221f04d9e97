#pragma once
// Opening files so that nothing planted at a name can mislead the program, and replacing a
// file so that a failure never leaves it half written. Paths here are host paths (UTF-8);
// on failure a function returns null or -1 with errno set (error_not_regular_file for a file
// that had to be a regular one).
#include <cstdio>
#include <string>

// Opens an existing file for reading ("r") or updating ("r+"), refusing at once anything but
// a regular file: a FIFO would block for ever, a directory or a device is no plot file.
std::FILE* open_regular_file(const std::string& path, bool update);

// A work file of the program's own: any entry at the name goes first, then the file is created
// exclusively, never through a symbolic link. read_too opens it for reading as well.
std::FILE* create_private_file(const std::string& path, bool read_too);
// Opens a work file again; a symbolic link at its name is never followed.
std::FILE* open_private_file(const std::string& path, bool update);

// Creates a new, empty file in the directory of final_path under a name of its own (kept in
// temporary_path), open for reading and writing. It takes the permissions of the file at
// final_path, if there is one.
std::FILE* create_file_beside(const std::string& final_path, std::string& temporary_path);
// Everything written reaches the disk before the file is renamed into place: 0, or -1.
int sync_file(std::FILE* file);
// Starts taking what was written so far to the disk, without waiting for it, so that
// sync_file at the end waits only for the rest. Nothing is reported: sync_file will be.
void start_writing_back(std::FILE* file);
// Waits until what was written so far is on the disk, for a thread that may wait: a flush takes
// the longer the more it carries, so the flushes along the way leave sync_file little to do.
// 0, or the errno of the failure, which sync_file may no longer see.
int sync_written_part(std::FILE* file);
// Renames temporary_path over final_path in one step: 0, or -1.
int replace_with(const std::string& temporary_path, const std::string& final_path);
// Removes a file (never a directory): 0, or -1.
int remove_host_file(const std::string& path);

// What stands at a path, following symbolic links.
enum class EntryKind { none, regular, directory, other };
EntryKind entry_kind(const std::string& path);
// What stands at a path itself: a symbolic link is "other" here.
EntryKind own_entry_kind(const std::string& path);
// The path a symbolic link leads to in the end (the path itself when it is no link).
std::string final_target(const std::string& path);
// Whether the file may be written by this process (the test of the old output).
bool writable(const std::string& path);

// A file that serves as the lock of a directory: opened for writing without truncating, never
// through a link (a link or FIFO at its name is replaced by a new file). lock_file takes an
// exclusive lock; while another process holds it, wait_poll is called about ten times a
// second (first_wait true on the first call) and the wait stops when it returns 0.
// Returns the stream, its contents emptied, with the lock held until it is closed; null when
// the wait was stopped (errno 0) or the file could not be had (errno set).
std::FILE* open_locked_file(const std::string& path, int (*wait_poll)(bool first_wait));
