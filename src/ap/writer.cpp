// AP-7252A / AP-7251 output. The stream is relative: every move is the displacement from the
// last written position, in steps, so moves are cut to what a 15-bit field holds, and the
// stream is cut into blocks that the plotter's buffer takes whole.
#include "ap/writer.h"

#include <cmath>
#include <cstdlib>

#include "config/configuration.h"
#include "drawing/clipping.h"
#include "drawing/output_pass.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"
#include "drawing/vectorizers.h"
#include "files/file_services.h"
#include "files/output_sink.h"

ApWriterState ap_writer;

namespace {

int write_word(uint16_t word) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
    return write_output(bytes, 2);
}

// An item of n bytes is about to be written: when it would take the block past its limit,
// the block is ended first. Neither the end-of-block word nor the item is counted then, so
// a block holds at most one uncounted move, limit counted bytes and its end word.
int account_block(int32_t bytes) {
    ap_writer.block_byte_count += bytes;
    if (ap_writer.block_byte_count <= ap_writer.block_limit) return 1;
    ap_writer.block_byte_count = 0;
    return ap_write_word_raw(ap_end_of_block);
}

uint16_t displacement_word(int64_t steps) {
    return static_cast<uint16_t>(0x8000 | (static_cast<uint64_t>(steps) & 0x7FFF));
}

int draw_piece(const SegmentRecord& record) { return ap_move_to(record.end); }

int draw_chord(const SegmentRecord& record) { return draw_pattern_line(record, draw_piece); }

}  // namespace

int32_t ap_block_bytes() {
    switch (live_configuration.ap_block_size) {
    case 1: return 2048;
    case 2: return 4096;
    default: return 1024;
    }
}

int ap_write_word_raw(uint8_t code) {
    if (!write_word(static_cast<uint16_t>(ap_command_byte << 8 | code))) return 0;
    return check_progress();
}

int ap_command(uint8_t code) {
    if (!account_block(2)) return 0;
    return ap_write_word_raw(code);
}

int ap_move_to(const Point& point) {
    const double unit = ap_writer.output_unit;
    int64_t x = round_quotient(point.x, unit);
    int64_t y = round_quotient(point.y, unit);
    int64_t start_x = plotter_position.x;
    int64_t start_y = plotter_position.y;
    int64_t dx = x - start_x;
    int64_t dy = y - start_y;
    // The callers keep moves within the field; anything longer is split along the line rather
    // than wrapped into a move the other way.
    int64_t longest = std::max(std::llabs(dx), std::llabs(dy));
    int64_t parts = longest > ap_longest_move ? (longest + ap_longest_move - 1) / ap_longest_move : 1;
    for (int64_t part = 1; part <= parts; ++part) {
        int64_t to_x = start_x + dx * part / parts;
        int64_t to_y = start_y + dy * part / parts;
        if (!account_block(4)) return 0;
        if (!write_word(displacement_word(to_x - plotter_position.x))) return 0;
        if (!write_word(displacement_word(to_y - plotter_position.y))) return 0;
        plotter_position = Point{static_cast<int32_t>(to_x), static_cast<int32_t>(to_y)};
    }
    ap_writer.pen_position = point;
    return check_progress();
}

double ap_output_unit() { return ap_writer.output_unit; }

int ap_begin_output() {
    ApWriterState& writer = ap_writer;
    writer.block_size = ap_block_bytes();
    writer.block_limit = writer.block_size - 6;
    writer.block_byte_count = 0;
    writer.pen_position = Point{};
    plotter_position = Point{};
    if (live_configuration.output_coordinates == coordinates_incremental && !ap_command(ap_incremental))
        return 0;
    bool full_step = live_configuration.output_units == units_full_step;
    writer.output_unit = full_step ? 50.0 : 25.0;
    writer.maximum_move = static_cast<int32_t>(writer.output_unit * ap_longest_move);
    return ap_command(full_step ? ap_full_step : ap_half_step);
}

int ap_begin_pen(int16_t pen) {
    int number = 1;
    if (!run_formats.output_separate) {
        number = (pen % 3 + 3) % 3;
        if (number == 0) number = 3;
    }
    return ap_command(static_cast<uint8_t>(ap_select_pen + number));
}

// Moves with the pen up from where the plotter was last sent (which is not always the
// run's current point: clipping and pattern gaps move that on without the plotter), in moves
// of at most the longest move, then puts the pen down.
int ap_move_pen_down(const Point& point) {
    ApWriterState& writer = ap_writer;
    for (;;) {
        int32_t distance = point_distance(writer.pen_position, point);
        if (static_cast<double>(distance) < writer.output_unit) break;
        Point next = point;
        if (distance > writer.maximum_move) {
            double theta = segment_direction(writer.pen_position, point);
            double s = writer.maximum_move;
            next = Point{truncate_to_int32(writer.pen_position.x + s * std::cos(theta)),
                         truncate_to_int32(writer.pen_position.y + s * std::sin(theta))};
        }
        if (!ap_move_to(next)) return 0;
    }
    return ap_command(ap_pen_down_code);
}

int ap_pen_up() { return ap_command(ap_pen_up_code); }

int ap_write_point() {
    const WorkElement& element = emission.element_being_built;
    if (!ap_move_pen_down(element.start)) return 0;
    for (int i = 1; i < element.segment_count; ++i)
        if (!ap_command(ap_pen_up_code) || !ap_command(ap_pen_down_code)) return 0;
    return ap_command(ap_pen_up_code);
}

int ap_draw_segment(const SegmentRecord& record) {
    set_line_pattern(record.line_type, record.pattern_length, ap_writer.maximum_move);
    bool dots_only = record.line_type == 0;
    if (output_pass_state.segment_state == segment_line) {
        // Line type 0: a dot at the end, no line.
        if (dots_only) return ap_pen_up() && ap_move_pen_down(record.end);
        if (!align_pen_with_pattern()) return 0;
        return draw_pattern_line(record, draw_piece);
    }
    if (!dots_only && !align_pen_with_pattern()) return 0;
    return vectorize_arc(record, draw_chord);
}

int ap_end_output() {
    return ap_write_word_raw(ap_end_of_block) && ap_write_word_raw(ap_end_of_job) &&
           ap_write_word_raw(ap_end_of_block);
}
