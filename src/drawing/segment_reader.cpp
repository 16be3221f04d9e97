// The segment file of the pen being read back: its held start, and the window over the rest.
#include "drawing/segment_reader.h"

#include <cstdlib>

#include "config/configuration.h"
#include "platform/memory_figures.h"

SegmentReaderState segment_reader;

namespace {

// Not being able to hold bytes is no failure: they are read from the file when asked for.
bool take_block(BlockSlot& slot, std::size_t size) {
    if (slot.block != nullptr && slot.size >= size) return true;
    free_block(slot);
    void* block = std::malloc(size ? size : 1);
    if (block == nullptr) return false;
    slot.block = block;
    slot.size = size;
    return true;
}

// Whether what the reader holds came from the stream now in the segment slot.
bool following() { return segment_reader.stream != nullptr && segment_reader.stream == segment_stream.stream; }

int measure_file_length() {
    if (!seek_file(segment_stream, 0, seek_end)) return 0;
    long end = stream_position(segment_stream);
    segment_reader.file_length = end < 0 ? 0 : end;
    return 1;
}

// Reads at least `length` and up to `wanted` bytes from `offset` into the window. A read past
// the end of the file is left to fail in the stream itself, which reports it.
int refill(int64_t offset, std::size_t length, std::size_t wanted) {
    SegmentReaderState& reader = segment_reader;
    reader.window_length = 0;
    if (offset >= 0 && offset + static_cast<int64_t>(length) > reader.file_length && !measure_file_length())
        return 0;
    std::size_t size = wanted < length ? length : wanted;
    int64_t available = reader.file_length - offset;
    if (available < static_cast<int64_t>(size)) size = available > static_cast<int64_t>(length)
                                                          ? static_cast<std::size_t>(available) : length;
    if (!take_block(reader.window, size) && !alloc_block(reader.window, size)) return 0;
    if (!seek_file(segment_stream, offset, seek_start)) return 0;
    if (!read_block(reader.window.block, 1, size, segment_stream)) return 0;
    reader.window_start = offset;
    reader.window_length = size;
    return 1;
}

const uint8_t* window_bytes(int64_t offset) {
    return static_cast<const uint8_t*>(segment_reader.window.block) + (offset - segment_reader.window_start);
}

bool in_window(int64_t offset, std::size_t length) {
    const SegmentReaderState& reader = segment_reader;
    return offset >= reader.window_start &&
           static_cast<uint64_t>(offset - reader.window_start) + length <= reader.window_length;
}

bool is_held(int64_t offset, std::size_t length) {
    return offset >= 0 && static_cast<uint64_t>(offset) + length <= segment_reader.held_length;
}

}  // namespace

uint64_t segment_memory_budget(int16_t optimization, int32_t elements) {
    uint64_t budget = memory_figures.segment_file_budget;
    if (optimization == optimization_slow && elements > 0) {
        uint64_t per_element = 24ull * static_cast<uint64_t>(elements);
        if (per_element > budget) budget = per_element;
    }
    return budget;
}

int begin_segment_reading(uint64_t budget) {
    end_segment_reading();
    SegmentReaderState& reader = segment_reader;
    if (!segment_stream.is_open()) return 1;
    reader.stream = segment_stream.stream;
    if (!measure_file_length()) return 0;
    uint64_t length = static_cast<uint64_t>(reader.file_length);
    if (length > budget) length = budget;
    if (length != 0 && take_block(reader.held, static_cast<std::size_t>(length))) {
        if (!seek_file(segment_stream, 0, seek_start) ||
            !read_block(reader.held.block, 1, static_cast<std::size_t>(length), segment_stream))
            return 0;
        reader.held_length = static_cast<std::size_t>(length);
    }
    return 1;
}

const uint8_t* segment_file_bytes(int64_t offset, std::size_t length) {
    SegmentReaderState& reader = segment_reader;
    if (!following()) {
        // Nothing begun on this stream: each read goes to the file.
        end_segment_reading();
        reader.file_length = 0;
        if (!refill(offset, length, length)) return nullptr;
        reader.window_length = 0;
        return static_cast<const uint8_t*>(reader.window.block);
    }
    if (is_held(offset, length)) return static_cast<const uint8_t*>(reader.held.block) + offset;
    if (in_window(offset, length)) return window_bytes(offset);
    // Reads that go on from within the window double it; one elsewhere starts it small again.
    bool runs_on = reader.window_length != 0 && offset >= reader.window_start &&
                   offset <= reader.window_start + static_cast<int64_t>(reader.window_length);
    std::size_t size = runs_on ? reader.window_size * 2 : segment_window_least;
    reader.window_size = size < segment_window_most ? size : segment_window_most;
    if (!refill(offset, length, reader.window_size)) return nullptr;
    return window_bytes(offset);
}

void note_segment_read(SegmentSpan& span, int64_t offset, std::size_t length) {
    if (is_held(offset, length) || offset < 0) return;
    int64_t end = offset + static_cast<int64_t>(length);
    if (offset < span.from) span.from = offset;
    if (end > span.to) span.to = end;
}

int expect_segment_reads(const SegmentSpan& span) {
    if (!following() || span.to <= span.from) return 1;
    std::size_t length = static_cast<std::size_t>(span.to - span.from);
    if (length > segment_window_most || in_window(span.from, length)) return 1;
    // Within the file only: a read beyond its end is left to report itself.
    if (span.to > segment_reader.file_length &&
        (!measure_file_length() || span.to > segment_reader.file_length))
        return 1;
    if (!refill(span.from, length, length)) return 0;
    segment_reader.window_size = length > segment_window_least ? length : segment_window_least;
    return 1;
}

void end_segment_reading() {
    SegmentReaderState& reader = segment_reader;
    free_block(reader.held);
    free_block(reader.window);
    reader = SegmentReaderState{};
}
