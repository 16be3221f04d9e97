#include "optimizer/optimizer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawing/output_pass.h"
#include "drawing/segment_reader.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "optimizer/nearest_index.h"
#include "platform/dos_files.h"
#include "platform/memory_figures.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

OptimizerTotals optimizer_totals;
OptimizerState optimizer_state;

namespace {

constexpr int32_t fast_chunk_limit = 2000;
const char reorder_file_name[] = "TMP.$WF";

uint8_t* segment_slot(uint32_t record) {
    return static_cast<uint8_t*>(segment_buffer.block) + static_cast<std::size_t>(record) * segment_record_size;
}

int write_element_record(const WorkElement& element) {
    uint8_t bytes[element_record_size];
    encode_element(element, bytes);
    return write_block(bytes, element_record_size, 1, reorder_stream);
}

void mark_taken(uint8_t* elements, int32_t element) {
    elements[static_cast<std::size_t>(element) * element_record_size + 22] = element_none;
}

WorkElement element_at(const uint8_t* elements, int32_t element) {
    return decode_element(elements + static_cast<std::size_t>(element) * element_record_size);
}

// (before - after) * 100 / before as a signed difference, truncated toward zero.
int travel_percentage(uint64_t before, uint64_t after) {
    if (before == 0) return 0;
    double difference = static_cast<double>(static_cast<int64_t>(before) - static_cast<int64_t>(after));
    double percentage = difference * 100.0 / static_cast<double>(before);
    if (percentage <= INT_MIN) return INT_MIN;
    return static_cast<int>(percentage);
}

int32_t chunk_limit_for(int16_t mode) {
    int64_t limit = static_cast<int64_t>(memory_figures.free_far_heap / element_record_size) - 100;
    if (limit > INT32_MAX) limit = INT32_MAX;
    if (mode == optimization_fast) limit = std::min<int64_t>(fast_chunk_limit, limit);
    return static_cast<int32_t>(limit);
}

bool reorders(int16_t mode) { return mode == optimization_fast || mode == optimization_slow; }

void reset_path() {
    OptimizerState& state = optimizer_state;
    state.path = WorkElement{};
    state.loaded_segments = 0;
    state.path_changed = false;
    state.path_loaded = false;
    state.pending_direction = 0;
}

// 64 KB of rewritten records wait before they go to the file; nothing reads them back while
// the pen is optimized, since the elements still to be placed refer to their stored records.
constexpr uint32_t appended_capacity = 3120;

int write_appended_records() {
    OptimizerState& state = optimizer_state;
    uint32_t count = state.appended_count;
    if (count == 0) return 1;
    state.appended_count = 0;
    return seek_file(segment_stream, 0, seek_end) &&
           write_block(state.appended_records.block, segment_record_size, count, segment_stream);
}

int append_records(const uint8_t* records, uint32_t count) {
    OptimizerState& state = optimizer_state;
    if (state.appended_count + count > appended_capacity) {
        if (!write_appended_records()) return 0;
        if (count > appended_capacity)
            return seek_file(segment_stream, 0, seek_end) &&
                   write_block(records, segment_record_size, count, segment_stream);
    }
    std::memcpy(static_cast<uint8_t*>(state.appended_records.block) +
                    static_cast<std::size_t>(state.appended_count) * segment_record_size,
                records, static_cast<std::size_t>(count) * segment_record_size);
    state.appended_count += count;
    return 1;
}

int ensure_path_loaded() {
    OptimizerState& state = optimizer_state;
    uint8_t direction = state.pending_direction;
    if (direction == 0) return 1;
    state.pending_direction = 0;
    if (!load_path_segments(state.path_source, direction)) return 0;
    state.path_loaded = true;
    return 1;
}

void release_slow_buffers() {
    free_block(segment_buffer);
    free_block(optimizer_state.appended_records);
    optimizer_state.appended_count = 0;
}

NearestChoice search(const NearestIndex& index, const uint8_t* elements, int32_t count) {
    if (optimizer_state.linear_scan)
        return scan_nearest(elements, count, optimizer_state.current_point, optimizer_state.segment_capacity);
    return find_nearest(index, optimizer_state.current_point);
}

// The chosen element leaves the search: first the index, whose work goes on while the
// element's record, which lies anywhere in memory, is on its way for the reading that follows.
void take_from_search(NearestIndex& index, const NearestChoice& choice) {
    if (!optimizer_state.linear_scan) remove_from_index(index, choice);
}

// The index lives only as long as the ordering of its chunk.
int search_failed(NearestIndex& index) {
    release_nearest_index(index);
    return 0;
}

int build_index_or_report(NearestIndex& index, const uint8_t* elements, int32_t count) {
    if (optimizer_state.linear_scan) return 1;
    if (build_nearest_index(index, elements, count, optimizer_state.segment_capacity)) return 1;
    report_message(nullptr, "farcalloc error", report_error);
    return 0;
}

// Puts every record of the chunk at its place, read once more from the element file in their
// stored order: one write each to wherever it goes, none waiting for another, where moving them
// about in memory would chase one record after the other. The file is left where the chunk ends.
int move_to_places(uint8_t* elements, int32_t count, const uint32_t* place_of) {
    constexpr int32_t block = 2048;
    constexpr int32_t ahead = 16;
    std::vector<uint8_t> read(static_cast<std::size_t>(block) * element_record_size);
    if (!seek_file(element_stream, optimizer_state.chunk_position, seek_start)) return 0;
    for (int32_t first = 0; first < count; first += block) {
        int32_t n = std::min(block, count - first);
        if (!read_block(read.data(), element_record_size, static_cast<std::size_t>(n), element_stream)) return 0;
        for (int32_t i = 0; i < n; ++i) {
            if (first + i + ahead < count)
                __builtin_prefetch(elements + static_cast<std::size_t>(place_of[first + i + ahead]) * element_record_size, 1);
            std::memcpy(elements + static_cast<std::size_t>(place_of[first + i]) * element_record_size,
                        read.data() + static_cast<std::size_t>(i) * element_record_size, element_record_size);
        }
    }
    return 1;
}

struct ChunkRecords {
    uint8_t* elements;
    int32_t count;
};

int place_chunk_records(void* context, const uint32_t* place_of) {
    auto* chunk = static_cast<ChunkRecords*>(context);
    return move_to_places(chunk->elements, chunk->count, place_of);
}

// Slow's index, with the records laid out in its order where the chunk can be read again from
// its file (their array is large, and its records would lie anywhere otherwise).
int build_slow_index_or_report(NearestIndex& index, uint8_t* elements, int32_t count) {
    OptimizerState& state = optimizer_state;
    if (state.linear_scan || state.chunk_position < 0) return build_index_or_report(index, elements, count);
    ChunkRecords chunk{elements, count};
    int built = build_laid_out_index(index, elements, count, state.segment_capacity, place_chunk_records, &chunk);
    if (built == 0) report_message(nullptr, "farcalloc error", report_error);
    return built > 0;
}

// The reordering of one pen: its chunks read, ordered and written to the reorder file.
int reorder_pen(int16_t pen, int16_t mode, int32_t read_count, int32_t& written, uint64_t& before,
                uint64_t& after) {
    written = 0;
    int32_t limit = chunk_limit_for(mode);
    if (mode == optimization_slow) {
        if (!open_pen_segment_file(pen, "rb+")) return 0;
        // Records are read at scattered places, by the reader's own blocks: a stream buffer
        // would be refilled in full for each of them.
        std::setvbuf(segment_stream.stream, nullptr, _IONBF, 0);
        if (!begin_segment_reading(segment_memory_budget(mode, read_count))) return 0;
    }
    // The array needs no more room than the pen has elements; the chunks stay as the limit says.
    uint8_t* elements = nullptr;
    if (limit > 0)
        elements = static_cast<uint8_t*>(
            std::calloc(static_cast<std::size_t>(std::min(limit, std::max(read_count, 1))), element_record_size));
    if (!elements) {
        report_message(nullptr, "farcalloc error", report_error);
        return 0;
    }
    int ok = open_pen_element_file(pen, "rb") && open_file(reorder_stream, reorder_file_name, "wb");
    int32_t remaining = read_count;
    while (ok && remaining > 0) {
        int32_t n = std::min(limit, remaining);
        remaining -= n;
        ok = check_progress();
        if (!ok) break;
        release_slow_buffers();
        optimizer_state.chunk_position = stream_position(element_stream);
        ok = filerdwr_huge(0, elements, element_record_size, static_cast<uint32_t>(n), element_stream);
        if (!ok) break;
        before += stored_order_travel(elements, n);
        optimizer_state.segment_capacity = segment_capacity();
        if (mode == optimization_fast) {
            ok = order_nearest(elements, n, after);
        } else {
            std::size_t records = std::max<std::size_t>(optimizer_state.segment_capacity, 1);
            ok = alloc_block(segment_buffer, records * segment_record_size) &&
                 alloc_block(optimizer_state.appended_records, appended_capacity * segment_record_size) &&
                 order_and_join(elements, n, after);
        }
        if (ok) written += n;
    }
    std::free(elements);
    release_slow_buffers();
    end_segment_reading();
    if (!ok) return 0;
    if (!close_file(reorder_stream) || !close_file(element_stream)) return 0;
    // The records appended to the segment file must be on disk before the output reads them.
    if (mode == optimization_slow && !close_file(segment_stream)) return 0;
    return 1;
}

}  // namespace

int optimize_run() {
    int16_t mode = live_configuration.optimization;
    if (emission.pen_element_counts[0] != 0)
        show_status(text_format(message_text(226), static_cast<long>(emission.pen_element_counts[0])).c_str(), 7);
    if (reorders(mode)) show_status(message_text(118), 7);
    optimizer_totals = OptimizerTotals{};
    for (int16_t pen = 1; pen <= 24; ++pen)
        if (emission.pen_element_counts[pen] != 0 && !optimize_pen(pen)) return 0;
    if (!reorders(mode)) return 1;
    std::string text = text_format("%s: %i%%", message_text(119),
                                   travel_percentage(optimizer_totals.travel_before, optimizer_totals.travel_after));
    if (mode == optimization_slow)
        text += text_format("  (%s: %u %s, %u %s)", message_text(203),
                            static_cast<unsigned>(optimizer_totals.joined_elements),
                            message_text(204), static_cast<unsigned>(optimizer_totals.removed_segments),
                            message_text(205));
    show_status(text.c_str(), 7);
    return 1;
}

int optimize_pen(int16_t pen) {
    int16_t mode = live_configuration.optimization;
    optimizer_state.current_point = Point{};
    reset_path();
    int32_t read_count = emission.pen_element_counts[pen];
    int percentage = 0;
    if (reorders(mode)) {
        int32_t written = 0;
        uint64_t before = 0;
        uint64_t after = 0;
        if (!reorder_pen(pen, mode, read_count, written, before, after)) return 0;
        optimizer_totals.travel_before += before;
        emission.pen_element_counts[pen] = written;
        if (after < before || written != read_count) {
            optimizer_totals.travel_after += after;
            char element_file_name[16];
            std::snprintf(element_file_name, sizeof element_file_name, "TR%i.$WF", pen);
            if (dos_remove(element_file_name) != 0) {
                report_message(element_file_name, "unlink error", report_error);
                return 0;
            }
            if (!rename_or_report(reorder_file_name, element_file_name)) return 0;
            if (before != after) percentage = travel_percentage(before, after);
        } else {
            // The stored order stays; the reorder file goes with the other work files.
            optimizer_totals.travel_after += before;
        }
    }
    std::string text = text_format("%s%2i: %s=%5lu", message_text(200), pen, message_text(201),
                                   static_cast<unsigned long>(emission.pen_element_counts[pen]));
    text += text_format(" (%s=%2i%%)", message_text(202), percentage);
    show_status(text.c_str(), 7);
    return 1;
}

uint64_t stored_order_travel(const uint8_t* elements, int32_t count) {
    Point current = optimizer_state.current_point;
    uint64_t travel = 0;
    for (int32_t i = 0; i < count; ++i) {
        travel += static_cast<uint32_t>(point_distance(current, element_start_at(elements, i)));
        current = element_end_at(elements, i);
    }
    return travel;
}

int order_nearest(uint8_t* elements, int32_t count, uint64_t& travel) {
    OptimizerState& state = optimizer_state;
    NearestIndex index;
    if (!build_index_or_report(index, elements, count)) return 0;
    for (int32_t placed = 0; placed < count; ++placed) {
        if (!check_progress()) return search_failed(index);
        NearestChoice choice = search(index, elements, count);
        if (choice.element < 0) {
            report_message(nullptr, "mintr==NULL", report_error);
            return search_failed(index);
        }
        take_from_search(index, choice);
        WorkElement copy = element_at(elements, choice.element);
        mark_taken(elements, choice.element);
        if (choice.direction == 1) {
            state.current_point = copy.end;
        } else {
            state.current_point = copy.start;
            copy.kind = element_reversed_path;
        }
        if (!write_element_record(copy)) return search_failed(index);
        travel += static_cast<uint32_t>(choice.distance);
    }
    release_nearest_index(index);
    return 1;
}

namespace {

// Slow's handling of one chosen element: joined to the path being built, or the path flushed
// and the element begun as the next one.
int place_in_path(const NearestChoice& choice, const WorkElement& chosen, int32_t& count, uint64_t& travel) {
    OptimizerState& state = optimizer_state;
    uint16_t capacity = state.segment_capacity;
    uint32_t joined_segments = static_cast<uint32_t>(state.path.segment_count) + chosen.segment_count;
    bool join = choice.distance == 0 && state.path.kind == element_path && chosen.kind == element_path &&
                joined_segments <= capacity;
    if (join) {
        if (!ensure_path_loaded()) return 0;
        count -= 1;
        optimizer_totals.joined_elements += 1;
        state.path_changed = true;
        state.path.segment_count = static_cast<uint16_t>(joined_segments);
        if (!load_path_segments(chosen, choice.direction)) return 0;
        state.path.end = choice.direction == 1 ? chosen.end : chosen.start;
        return 1;
    }
    travel += static_cast<uint32_t>(choice.distance);
    if (!flush_path()) return 0;
    state.path = chosen;
    // A path longer than the segment buffer is written as it is and takes no join; only its
    // start can have been chosen, so it stays forwards.
    if (chosen.kind == element_path && chosen.segment_count <= capacity) {
        state.path_source = chosen;
        state.pending_direction = choice.direction;
        if (choice.direction == 2) {
            state.path_changed = true;
            std::swap(state.path.start, state.path.end);
        }
        // Its records are read after the next search when it is turned or may lose segments to
        // the collinear pass; a single record placed forwards is read only for a join, if at all,
        // and asking for it would cost as much as reading it.
        if (state.path_changed || chosen.segment_count > 1) prefetch_segment_bytes(chosen.segment_offset);
    }
    return 1;
}

}  // namespace

int order_and_join(uint8_t* elements, int32_t& count, uint64_t& travel) {
    OptimizerState& state = optimizer_state;
    reset_path();
    state.appended_count = 0;
    if (!seek_file(segment_stream, 0, seek_end)) return 0;
    state.segment_file_end = stream_position(segment_stream);
    NearestIndex index;
    if (!build_slow_index_or_report(index, elements, count)) return 0;
    // Each choice is placed one search later: the pen goes on from the chosen element's other
    // end, which the index gives, while its record is on its way.
    NearestChoice waiting;
    WorkElement waiting_element;  // the plain scan's: read before the element is marked taken
    int32_t waiting_place = -1;   // where the index's choice has its record
    auto record_of = [&](int32_t place) {
        return state.linear_scan ? waiting_element : element_at(elements, place);
    };
    int32_t places = count;
    for (int32_t placed = 0; placed < places; ++placed) {
        if (!check_progress()) return search_failed(index);
        NearestChoice choice = search(index, elements, places);
        if (choice.element < 0) {
            report_message(nullptr, "mintr==NULL", report_error);
            return search_failed(index);
        }
        Point far_end;
        bool far_end_known = false;
        WorkElement scanned;
        int32_t place = choice.element;
        PendingRemoval removal;
        if (state.linear_scan) {
            scanned = element_at(elements, choice.element);
            mark_taken(elements, choice.element);
        } else {
            removal = begin_removal(index, choice);
        }
        // The choice before is placed while the chosen element's partner is on its way.
        if (waiting.element >= 0 && !place_in_path(waiting, record_of(waiting_place), count, travel))
            return search_failed(index);
        if (!state.linear_scan) {
            far_end_known = finish_removal(index, removal, &far_end, &place);
            __builtin_prefetch(elements + static_cast<std::size_t>(place) * element_record_size);
        }
        waiting = choice;
        waiting_element = scanned;
        waiting_place = place;
        // A point, a label or a path too long to turn is reached at its start and left at its end.
        if (!far_end_known) {
            WorkElement chosen = record_of(place);
            far_end = choice.direction == 1 ? chosen.end : chosen.start;
        }
        state.current_point = far_end;
    }
    release_nearest_index(index);
    if (waiting.element >= 0 && !place_in_path(waiting, record_of(waiting_place), count, travel)) return 0;
    return flush_path() && write_appended_records();
}

int load_path_segments(const WorkElement& element, int direction) {
    OptimizerState& state = optimizer_state;
    uint16_t count = element.segment_count;
    uint8_t* first = segment_slot(state.loaded_segments);
    if (count > 0) {
        const uint8_t* records =
            segment_file_bytes(element.segment_offset, static_cast<std::size_t>(count) * segment_record_size);
        if (records == nullptr) return 0;
        std::memcpy(first, records, static_cast<std::size_t>(count) * segment_record_size);
    }
    if (direction == 2) {
        // Each record now ends where the one before it began, and arcs turn the other way.
        Point previous = element.start;
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t* bytes = first + static_cast<std::size_t>(i) * segment_record_size;
            SegmentRecord record = decode_segment(bytes);
            if (record.kind == segment_clockwise)
                record.kind = segment_counter_clockwise;
            else if (record.kind != segment_line)
                record.kind = segment_clockwise;
            std::swap(record.end, previous);
            encode_segment(record, bytes);
        }
        for (uint16_t low = 0, high = count; high > low + 1; ++low, --high) {
            uint8_t held[segment_record_size];
            uint8_t* a = first + static_cast<std::size_t>(low) * segment_record_size;
            uint8_t* b = first + static_cast<std::size_t>(high - 1) * segment_record_size;
            std::memcpy(held, a, segment_record_size);
            std::memcpy(a, b, segment_record_size);
            std::memcpy(b, held, segment_record_size);
        }
    }
    state.loaded_segments = static_cast<uint16_t>(state.loaded_segments + count);
    return 1;
}

int flush_path() {
    OptimizerState& state = optimizer_state;
    WorkElement& path = state.path;
    if (path.kind == element_none) return 1;
    // A single record placed forwards can neither be dropped nor has it changed: it stays where
    // it is, unread.
    if (path.kind == element_path && state.pending_direction != 0 && (state.path_changed || path.segment_count > 1) &&
        !ensure_path_loaded())
        return 0;
    if (path.kind == element_path && state.path_loaded) {
        // Straight segments continuing in exactly the same direction, with the same line type and
        // pattern, become one: the kept record takes the later end, the other is marked dropped.
        Point previous_point = path.start;
        double previous_direction = -1.0;
        SegmentRecord kept;
        uint32_t kept_slot = 0;
        uint32_t dropped = 0;
        for (uint32_t i = 0; i < state.loaded_segments; ++i) {
            SegmentRecord record = decode_segment(segment_slot(i));
            if (i == 0) kept = record;
            if (record.kind != segment_line) {
                previous_point = record.end;
                previous_direction = -1.0;
                continue;
            }
            double direction = segment_direction(previous_point, record.end);
            previous_point = record.end;
            if (direction == previous_direction && record.line_type == kept.line_type &&
                record.pattern_length == kept.pattern_length) {
                record.kind = segment_dropped;
                encode_segment(record, segment_slot(i));
                kept.end = record.end;
                encode_segment(kept, segment_slot(kept_slot));
                path.segment_count -= 1;
                optimizer_totals.removed_segments += 1;
                dropped += 1;
            } else {
                previous_direction = direction;
                kept = record;
                kept_slot = i;
            }
        }
        if (dropped > 0 || state.path_changed) {
            uint32_t kept_count = 0;
            for (uint32_t i = 0; i < state.loaded_segments; ++i) {
                if (segment_slot(i)[0] == segment_dropped) continue;
                if (kept_count != i) std::memcpy(segment_slot(kept_count), segment_slot(i), segment_record_size);
                ++kept_count;
            }
            path.segment_offset = static_cast<int32_t>(state.segment_file_end);
            state.segment_file_end += static_cast<int64_t>(kept_count) * segment_record_size;
            if (!append_records(segment_slot(0), kept_count)) return 0;
            state.path_changed = false;
        }
    }
    int ok = write_element_record(path);
    reset_path();
    return ok;
}
