#pragma once
// The segment file of the pen being read back, by the output pass and by the optimizer. Read
// out of its own order (an optimized pen), its start is held in memory, up to a budget; what
// lies beyond is read from the file through a window that follows the reads: it grows while
// they run on in file order, and for reads that jump about it shrinks to little more than
// what they ask for. A read longer than the window has a block of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "files/file_services.h"

struct SegmentReaderState {
    std::FILE* stream = nullptr;  // the segment stream the bytes below were read from
    int64_t file_length = 0;      // as measured when a read went past what was known
    BlockSlot held;               // the file's first held_length bytes
    std::size_t held_length = 0;
    BlockSlot window;             // window_length bytes of the file from window_start
    int64_t window_start = 0;
    std::size_t window_length = 0;
    std::size_t window_size = 0;  // how much the next refill reads
};
extern SegmentReaderState segment_reader;

constexpr std::size_t segment_window_least = 4096;
constexpr std::size_t segment_window_most = 1024 * 1024;

// Bytes of the segment file worth holding for a pen whose elements are read back out of
// order: the memory figure's budget, and in Slow mode room for 24 bytes per element (its
// search keeps about 65 more per element).
uint64_t segment_memory_budget(int16_t optimization, int32_t elements);

// Begins reading the open segment stream with the first `budget` bytes of the file held in
// memory (as many as it has; none for 0, or when memory cannot be had). 0 after a reported
// failure.
int begin_segment_reading(uint64_t budget);
// `length` bytes of the segment file from `offset`, or null after a reported failure (a seek or
// read failure, as reading the stream itself would report it). Valid until the next call.
// Without begin_segment_reading on the stream now in the segment slot, reads go to the file.
const uint8_t* segment_file_bytes(int64_t offset, std::size_t length);
// The bytes a run of coming reads will ask for, less those held: when they lie close
// together (within the window's largest size), expect_segment_reads reads them at once.
struct SegmentSpan {
    int64_t from = INT64_MAX;
    int64_t to = 0;
};
void note_segment_read(SegmentSpan& span, int64_t offset, std::size_t length);
// 0 after a reported failure.
int expect_segment_reads(const SegmentSpan& span);
// Asks the processor for held bytes that a read will want soon (an optimized pen's records
// lie anywhere in memory).
inline void prefetch_segment_bytes(int64_t offset) {
    if (offset >= 0 && static_cast<uint64_t>(offset) < segment_reader.held_length)
        __builtin_prefetch(static_cast<const char*>(segment_reader.held.block) + offset);
}
// Releases the memory; the stream stays open.
void end_segment_reading();
