#pragma once
// Every open, read, write, seek and close of the program goes through here; a failure is
// reported once, naming the file as the caller spelled it, and the caller only returns 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "files/point.h"
#include "platform/background_writes.h"

// A stream slot holds an open stream or nothing. open_file closes what it held first.
struct StreamSlot {
    std::FILE* stream = nullptr;
    bool is_open() const { return stream != nullptr; }
};

// A memory-block slot holds a heap block or nothing.
struct BlockSlot {
    void* block = nullptr;
    std::size_t size = 0;
};

// How a failure met here reaches the user: the reporting, which lives above the file services,
// installs its error report before main. The text is a system error text or the message of the
// given number.
struct FileFailureReporting {
    void (*report_text)(const char* name, const char* text);
    void (*report_message_number)(const char* name, int message);
};
extern FileFailureReporting file_failure_reporting;

// Slots shared by several parts of a run.
extern StreamSlot input_stream;    // the open input file of the run
extern StreamSlot output_stream;   // the output file or device
extern StreamSlot report_stream;   // DRAVINOX.REP
extern StreamSlot element_stream;  // TR<pen>.$WF of the current pen
extern StreamSlot segment_stream;  // SG<pen>.$WF of the current pen
extern StreamSlot reorder_stream;  // TMP.$WF of the optimizer

enum SeekOrigin { seek_start = SEEK_SET, seek_current = SEEK_CUR, seek_end = SEEK_END };

// Modes in use: "rb", "wb", "rb+", "r+b", "w+b", "rt", "wt". Text modes write CR LF line ends
// and read both CR LF and LF; names are DOS names (either separator, any case when reading).
int open_file(StreamSlot& slot, const char* name, const char* mode);
int close_file(StreamSlot& slot);
int open_pen_element_file(int16_t pen, const char* mode);
int open_pen_segment_file(int16_t pen, const char* mode);
int delete_pen_files(int16_t pen);
int read_block(void* buffer, std::size_t size, std::size_t count, StreamSlot& slot);
int write_block(const void* buffer, std::size_t size, std::size_t count, StreamSlot& slot);
int seek_file(StreamSlot& slot, long offset, int origin);
int check_stream_error(StreamSlot& slot);
// Large transfers between a block and a stream through a staging buffer; direction 0 reads.
int filerdwr_huge(int direction, void* block, std::size_t size, uint32_t count, StreamSlot& slot);
int alloc_block(BlockSlot& slot, std::size_t size);
void free_block(BlockSlot& slot);
// Deletes the files of the program's own pen-file pattern NAME.P?? (NAME.P01 to NAME.P99, on a
// base name without wildcards); any other pattern deletes the one file it names, or none.
// Returns how many went.
int delete_matching_files(const char* pattern);
// Deletes the work files (TR<pen>.$WF, SG<pen>.$WF, TMP.$WF, the schematic's and the preview's), each by its
// own name: a user's file that only matches "*.$WF" stays. Returns how many went.
int delete_work_files();

// Replacing a file whole: open_replacement opens a new file under a temporary name in the
// directory of name (the slot shows name in reports); commit_replacements renames every such
// file opened in the slot over its name once all is written (none: nothing changes), then
// deletes old_files that no new file replaced (the old name's other spelling, or the pens of
// an old NAME.P?? set that are not drawn now); abandon_replacements throws them away (those
// of the slot, with what the slot is writing, or all), leaving the old files as they were. follow_link: a
// symbolic link at name stays and the file it leads to is replaced (the configuration and the
// pen table); otherwise a link is replaced like a file. A name that is a device or FIFO is
// opened as it is.
int open_replacement(StreamSlot& slot, const char* name, const char* mode, bool follow_link);
int commit_replacements(StreamSlot& slot, const char* old_files);
// Blocks of transfer_block_size bytes for bytes on their way to a stream: write_whole_block
// writes the first length bytes of one as write_block does, and when the stream's writes are
// made on a thread of their own it hands the block itself over and gives the caller another.
// take_transfer_block: null after a reported failure (no memory).
constexpr std::size_t transfer_block_size = background_block_size;
uint8_t* take_transfer_block();
int write_whole_block(uint8_t*& block, std::size_t length, StreamSlot& slot);
// From now until it is closed, the slot's writes are made by a thread of their own while the
// program goes on (a work file or a replacement; other streams are written as before). A
// failed write is reported at the next write, or at whatever is done next with the stream.
void write_slot_in_background(StreamSlot& slot);
// A long replacement goes to the disk while it is written: its commit then waits only for
// its last part.
void write_back_replacement(StreamSlot& slot);
void abandon_replacements(StreamSlot& slot);
void abandon_replacements();
int replacements_pending();
// Closes the slot's stream without writing what it still holds and without a report: for a
// stream whose file is being thrown away.
void discard_stream(StreamSlot& slot);

// Opens the run report, which is also the lock of the current directory: one run at a time.
// While another process holds it, wait_poll is called about ten times a second (first_wait
// on the first call) and the wait stops, returning 0 without a report, when it returns 0.
// A link or FIFO at the name is replaced, never written through. The lock is held until the
// stream is closed.
int open_report_file(StreamSlot& slot, const char* name, int (*wait_poll)(bool first_wait));
bool holds_directory_lock();

// The name under which the slot's stream was opened ("" when the slot is empty).
const char* stream_file_name(const StreamSlot& slot);
// Current byte position of the slot's stream, -1 when it is empty.
long stream_position(const StreamSlot& slot);

void zero_point(Point& point);
void copy_point(Point& destination, const Point& source);
int32_t point_distance(const Point& a, const Point& b);
