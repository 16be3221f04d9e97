// Reads the work files back pen by pen, places and clips every stroke, and hands it to the
// output format's operations.
#include "drawing/output_pass.h"

#include <cstdio>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/clipping.h"
#include "drawing/label_strokes.h"
#include "drawing/pen_mapping.h"
#include "drawing/placement.h"
#include "drawing/plotter_output.h"
#include "drawing/segment_reader.h"
#include "drawing/label_strokes.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/memory_figures.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

OutputPassState output_pass_state;
BlockSlot segment_buffer;
const FormatDriver* output_driver_override = nullptr;

const FormatDriver* output_pass_row = nullptr;

const FormatDriver& look_up_output_driver() {
    return output_driver_override ? *output_driver_override : run_hooks.output_row();
}

namespace {

// Each pen is written with the size, speed, acceleration and force of its own pen table
// entry (the first input pen drawn by it), not with those of the pen mapped last.
void take_pen_parameters(int16_t pen) {
    for (int input_pen = 1; input_pen < pen_entry_count; ++input_pen) {
        const PenEntry& entry = pen_table.entries[input_pen];
        if (entry.output_pen == pen) {
            current_pen_parameters = PenParameters{entry.pen_size, entry.pen_speed,
                                                   entry.pen_acceleration, entry.pen_force};
            return;
        }
    }
}

// The placement of the pass when it only moves the drawing (scale 1, no turn, no mirror): the
// distance every point moves, so that a straight record is placed with two additions. Set at
// the start of each walk through the drawing.
struct PlainShift {
    bool in_force = false;
    uint32_t x = 0;
    uint32_t y = 0;
};
PlainShift plain_shift;

void take_plain_shift() {
    plain_shift = PlainShift{};
    if (!placement.unit_scale || run_settings.orientation == 1 || run_settings.mirror == 1) return;
    plain_shift.in_force = true;
    if (run_settings.window_mode == window_as_input) return;
    const OutputWindow& window = placement.output_window;
    plain_shift.x = static_cast<uint32_t>(window.xl) - static_cast<uint32_t>(emission.extents.xmin);
    plain_shift.y = static_cast<uint32_t>(window.yb) - static_cast<uint32_t>(emission.extents.ymin);
}

// What every record of a path is drawn with, taken once for the path: the pass's plain shift
// and its row's draw_segment (the row does not change while a path is drawn).
struct PathRoad {
    PlainShift shift;
    int (*draw_segment)(const SegmentRecord& record);
};

PathRoad take_path_road() { return PathRoad{plain_shift, output_pass_driver().draw_segment}; }

// Places, clips and draws the segment being output, one record of a path. The end of a
// backward path's last record is the element's start, which is placed already: only an arc's
// centre is placed then.
[[gnu::always_inline]] inline int draw_record(const PathRoad& road, bool last, bool end_placed) {
    output_pass_state.last_segment = last;
    SegmentRecord& record = emission.segment_being_built;
    if (road.shift.in_force && record.kind == segment_line) {
        // Most of a drawing: a straight line, moved onto the page and drawn when it lies inside.
        // Neither backward drawing nor mirroring changes its state.
        output_pass_state.segment_state = segment_line;
        if (!end_placed) {
            record.end.x = static_cast<int32_t>(static_cast<uint32_t>(record.end.x) + road.shift.x);
            record.end.y = static_cast<int32_t>(static_cast<uint32_t>(record.end.y) + road.shift.y);
        }
        if (clipping.current_outcode == 0 && outcode(record.end) == 0) {
            clipping.device_pen_position = emission.current_point;
            if (!road.draw_segment(record)) return 0;
        } else if (!clip_segment(record)) {
            return 0;
        }
        emission.current_point = record.end;
        output_pass_state.first_segment = false;
        return 1;
    }
    set_segment_state();
    if (!end_placed) {
        place_segment();
    } else {
        uint8_t state = output_pass_state.segment_state;
        if (state == segment_clockwise || state == segment_counter_clockwise)
            place_point(emission.segment_being_built.centre);
    }
    if (!clip_segment(emission.segment_being_built)) return 0;
    emission.current_point = emission.segment_being_built.end;
    output_pass_state.first_segment = false;
    return 1;
}

// Records of a path longer than the segment capacity are read this many at a time.
constexpr uint16_t streamed_records = static_cast<uint16_t>(segment_window_most / segment_record_size);

int output_path() {
    const WorkElement element = emission.element_being_built;
    uint16_t count = element.segment_count;
    if (count == 0) return 1;  // a pen-down without movement draws nothing
    bool buffered = count <= segment_capacity();
    const uint8_t* records = nullptr;
    if (buffered) {
        records = segment_file_bytes(element.segment_offset, static_cast<std::size_t>(count) * segment_record_size);
        if (records == nullptr) return 0;
    } else if (element.kind == element_reversed_path) {
        // Records stream from the file only forwards.
        report_message(nullptr, "BACKWARD on disk", report_error);
        return 0;
    }
    output_pass_state.first_segment = true;
    const PathRoad road = take_path_road();

    if (element.kind == element_path) {
        if (!start_stroke(element.start)) return 0;
        emission.current_point = element.start;
        uint16_t first = 0;  // the record that records points at
        for (uint16_t i = 0; i < count; ++i) {
            if (!buffered && static_cast<uint16_t>(i - first) % streamed_records == 0) {
                uint16_t left = static_cast<uint16_t>(count - i);
                std::size_t length = static_cast<std::size_t>(left < streamed_records ? left : streamed_records);
                records = segment_file_bytes(element.segment_offset + static_cast<int64_t>(i) * segment_record_size,
                                             length * segment_record_size);
                if (records == nullptr) return 0;
                first = i;
            }
            decode_segment_into(records + static_cast<std::size_t>(i - first) * segment_record_size,
                                emission.segment_being_built);
            if (!draw_record(road, i + 1 == count, false)) return 0;
        }
    } else {
        if (!start_stroke(element.end)) return 0;
        emission.current_point = element.end;
        for (int k = count - 1; k >= 0; --k) {
            // Each record now runs from where it ended to where it began.
            const uint8_t* record = records + static_cast<std::size_t>(k) * segment_record_size;
            decode_segment_into(record, emission.segment_being_built);
            emission.segment_being_built.end = k > 0 ? decode_segment_end(record - segment_record_size) : element.start;
            if (!draw_record(road, k == 0, k == 0)) return 0;
        }
    }
    return end_stroke();
}

// Elements are read from the element file this many at a time.
constexpr int32_t element_block_records = 2048;

// The segment bytes the elements of a block will ask for, read at once when they lie close
// together (as they do in file order and within a Fast chunk).
int expect_block_reads(const uint8_t* elements, int32_t count) {
    SegmentSpan span;
    uint16_t capacity = segment_capacity();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* bytes = elements + static_cast<std::size_t>(i) * element_record_size;
        uint8_t kind = bytes[22];
        uint16_t segments = record_bytes::get_uint16(bytes + 20);
        int32_t offset = record_bytes::get_int32(bytes);
        if (kind >= element_label)
            note_segment_read(span, offset, label_attribute_bytes + static_cast<std::size_t>(segments));
        else if ((kind == element_path || kind == element_reversed_path) && segments != 0 && segments <= capacity)
            note_segment_read(span, offset, static_cast<std::size_t>(segments) * segment_record_size);
    }
    return expect_segment_reads(span);
}

// The pen's work files for reading, the first `held` bytes of its segment file in memory.
int open_pen_files_for_output(int16_t pen, uint64_t held) {
    if (!open_pen_element_file(pen, "rb")) return 0;
    if (!open_pen_segment_file(pen, "rb")) return 0;
    // The reader reads in blocks of its own.
    std::setvbuf(segment_stream.stream, nullptr, _IONBF, 0);
    return begin_segment_reading(held);
}

// Closes what open_pen_files_for_output opened.
void close_pen_files_for_output() {
    end_segment_reading();
    close_file(element_stream);
    close_file(segment_stream);
}

int output_element(const FormatDriver& driver, const uint8_t* bytes) {
    emission.element_being_built = decode_element(bytes);
    output_pass_state.element_start_as_read = emission.element_being_built.start;
    place_element_points();
    uint8_t kind = emission.element_being_built.kind;
    if (kind >= element_label) return driver.write_label();
    // A point is clipped like a path: one outside the window is not drawn (it may lie
    // beyond what the plotter can reach).
    if (kind == element_point) return outcode(emission.element_being_built.start) != 0 || driver.write_point();
    if (kind == element_path || kind == element_reversed_path) return output_path();
    return 1;
}

// Every element of the open pen files, placed, clipped and handed to the driver.
int output_elements(const FormatDriver& driver, int32_t count) {
    static uint8_t elements[element_block_records * element_record_size];
    for (int32_t n = 0; n < count;) {
        int32_t block = count - n < element_block_records ? count - n : element_block_records;
        if (!read_block(elements, element_record_size, static_cast<std::size_t>(block), element_stream)) return 0;
        if (!expect_block_reads(elements, block)) return 0;
        for (int32_t i = 0; i < block; ++i) {
            // The records a few elements on are asked for while this one is drawn.
            if (i + 8 < block)
                prefetch_segment_bytes(record_bytes::get_int32(elements + static_cast<std::size_t>(i + 8) * element_record_size));
            if (!output_element(driver, elements + static_cast<std::size_t>(i) * element_record_size)) return 0;
        }
        n += block;
    }
    return 1;
}

int output_pen(int16_t pen, int32_t count) {
    const FormatDriver& driver = output_pass_driver();
    // An optimized pen reads its segment records out of file order: their file's start is held.
    int16_t optimization = live_configuration.optimization;
    if (!open_pen_files_for_output(pen, optimization == optimization_no ? 0 : segment_memory_budget(optimization, count)))
        return 0;
    if (run_formats.output_separate || output_pass_state.first_file_pending) {
        if (!run_hooks.open_output_for_pen(pen)) return 0;
        if (!driver.begin_output()) return 0;
        clipping.output_unit = driver.output_unit();
        output_pass_state.first_file_pending = false;
    }
    take_pen_parameters(pen);
    if (!driver.begin_pen(pen)) return 0;
    if (!output_elements(driver, count)) return 0;
    if (run_formats.output_separate && (!driver.end_output() || !send_plot_spool())) return 0;
    end_segment_reading();
    delete_pen_files(pen);
    return 1;
}

// The probe's row: it writes nothing, and the first operation that would put ink on the paper
// stops the walk. Labels are drawn as strokes, so that a text counts where it shows.
struct Probe {
    bool marked = false;
};
Probe probe;

int probe_mark() {
    probe.marked = true;
    return 0;
}
int probe_nothing() { return 1; }
int probe_begin_pen(int16_t) { return 1; }
int probe_move_pen_down(const Point&) { return probe_mark(); }
int probe_draw_segment(const SegmentRecord&) { return probe_mark(); }
double probe_output_unit() { return 1.0; }
const FormatDriver probe_row = {
    probe_nothing,       // read_input
    probe_nothing,       // begin_output
    probe_begin_pen,     // begin_pen
    vectorize_label,     // write_label
    probe_mark,          // write_point
    probe_move_pen_down, // move_pen_down
    probe_nothing,       // pen_up
    probe_draw_segment,  // draw_segment
    probe_nothing,       // end_output
    probe_output_unit,
};

// 1 when some element of the drawing would be drawn, else 0; -1 after a reported failure.
int probe_drawing() {
    probe = Probe{};
    for (int16_t pen = 1; pen <= 24 && !probe.marked; ++pen) {
        int32_t count = emission.pen_element_counts[pen];
        if (count == 0) continue;
        // Mostly the first element draws: nothing is held for the walk.
        int walked = open_pen_files_for_output(pen, 0) && output_elements(probe_row, count);
        close_pen_files_for_output();
        if (!walked && !probe.marked) return -1;
    }
    return probe.marked ? 1 : 0;
}

int finish(int result) {
    output_pass_row = nullptr;
    free_block(segment_buffer);
    end_segment_reading();
    if (!close_file(element_stream)) result = 0;
    if (!close_file(segment_stream)) result = 0;
    if (!close_file(output_stream)) result = 0;
    return result;
}

}  // namespace

int check_output_draws() {
    // The walk moves what the output pass starts from: it gets them back as they were.
    const Point point_before = emission.current_point;
    const uint8_t pen_state_before = emission.pen_state;
    const WorkElement element_before = emission.element_being_built;
    const SegmentRecord segment_before = emission.segment_being_built;
    const ClippingState clipping_before = clipping;
    const OutputPassState pass_before = output_pass_state;
    const FormatDriver* override_before = output_driver_override;
    const FormatDriver* row_before = output_pass_row;
    output_driver_override = &probe_row;
    output_pass_row = &probe_row;
    placement.unit_scale = run_settings.scale_factor == 1.0;
    zero_point(emission.current_point);
    emission.pen_state = pen_is_up;
    output_pass_state.segment_state = segment_line;
    take_plain_shift();
    int drawn = probe_drawing();
    free_block(segment_buffer);
    output_driver_override = override_before;
    output_pass_row = row_before;
    emission.current_point = point_before;
    emission.pen_state = pen_state_before;
    emission.element_being_built = element_before;
    emission.segment_being_built = segment_before;
    clipping = clipping_before;
    output_pass_state = pass_before;
    if (drawn != 0) return drawn == 1 ? 1 : 0;
    report_message(file_names.output_file_name, message_text(224), report_error);
    return 0;
}

int output_pass() {
    output_pass_row = &look_up_output_driver();
    placement.unit_scale = run_settings.scale_factor == 1.0;
    // The earlier output is replaced by the run once this pass has written the new one whole.
    zero_point(plotter_position);
    zero_point(emission.current_point);
    output_pass_state.first_file_pending = true;
    output_pass_state.segment_state = segment_line;
    take_plain_shift();

    for (int16_t pen = 1; pen <= 24; ++pen) {
        int32_t count = emission.pen_element_counts[pen];
        if (count == 0) continue;
        if (!output_pen(pen, count)) return finish(0);
    }
    if (!run_formats.output_separate && !output_pass_state.first_file_pending &&
        (!output_pass_driver().end_output() || !send_plot_spool()))
        return finish(0);
    return finish(1);
}

int start_stroke(const Point& point) {
    if (emission.pen_state == pen_is_down) {
        if (!output_pass_driver().pen_up()) return 0;
        emission.pen_state = pen_is_up;
    }
    clipping.current_outcode = outcode(point);
    if (clipping.current_outcode == 0 && emission.pen_state == pen_is_up) {
        emission.pen_state = pen_is_down;
        return output_pass_driver().move_pen_down(point);
    }
    return 1;
}

int end_stroke() {
    if (clipping.current_outcode == 0 && emission.pen_state == pen_is_down) {
        emission.pen_state = pen_is_up;
        return output_pass_driver().pen_up();
    }
    return 1;
}

void set_segment_state() {
    uint8_t state = emission.segment_being_built.kind;
    bool backwards = emission.element_being_built.kind == element_reversed_path;
    bool mirrored = run_settings.mirror == 1;
    if (backwards != mirrored) {
        if (state == segment_clockwise) state = segment_counter_clockwise;
        else if (state == segment_counter_clockwise) state = segment_clockwise;
    }
    output_pass_state.segment_state = state;
}
