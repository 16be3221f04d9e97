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

// Room kept free at the end of the pending words: a move's two words.
constexpr std::size_t item_room = 4;

// Words into the pending output, big-endian; a full buffer goes out.
int put_words(uint16_t first, uint16_t second, std::size_t count) {
    ApWriterState& writer = ap_writer;
    if (writer.write_failed) return 0;
    uint8_t* out = writer.pending + writer.pending_length;
    out[0] = static_cast<uint8_t>(first >> 8);
    out[1] = static_cast<uint8_t>(first & 0xFF);
    out[2] = static_cast<uint8_t>(second >> 8);
    out[3] = static_cast<uint8_t>(second & 0xFF);
    writer.pending_length += 2 * count;
    if (writer.pending_length <= sizeof writer.pending - item_room) return 1;
    return ap_flush_output();
}

int write_word(uint16_t word) { return put_words(word, 0, 1); }

// A look at the run (a key, a stop) costs more than an item: after every so many of them.
constexpr int items_between_checks = 64;
int items_since_check = 0;

int checked_now_and_then() {
    if (++items_since_check < items_between_checks) return 1;
    items_since_check = 0;
    return check_progress();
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
    return checked_now_and_then();
}

int ap_command(uint8_t code) {
    if (!account_block(2)) return 0;
    return ap_write_word_raw(code);
}

int ap_move_to(const Point& point) {
    const double unit = ap_writer.output_unit;
    int64_t x;
    int64_t y;
    // Full and half steps are whole numbers of micrometres.
    if (unit == 50.0) {
        x = round_quotient_by<50>(point.x);
        y = round_quotient_by<50>(point.y);
    } else if (unit == 25.0) {
        x = round_quotient_by<25>(point.x);
        y = round_quotient_by<25>(point.y);
    } else {
        x = round_quotient(point.x, unit);
        y = round_quotient(point.y, unit);
    }
    int64_t start_x = plotter_position.x;
    int64_t start_y = plotter_position.y;
    int64_t dx = x - start_x;
    int64_t dy = y - start_y;
    // The callers keep moves within the field; anything longer is split along the line rather
    // than wrapped into a move the other way.
    int64_t longest = std::max(std::llabs(dx), std::llabs(dy));
    int64_t parts = longest > ap_longest_move ? (longest + ap_longest_move - 1) / ap_longest_move : 1;
    for (int64_t part = 1; part <= parts; ++part) {
        // A move of one part goes straight to the point, without dividing by one.
        int64_t to_x = parts == 1 ? x : start_x + dx * part / parts;
        int64_t to_y = parts == 1 ? y : start_y + dy * part / parts;
        if (!account_block(4)) return 0;
        if (!put_words(displacement_word(to_x - plotter_position.x), displacement_word(to_y - plotter_position.y), 2))
            return 0;
        plotter_position = Point{static_cast<int32_t>(to_x), static_cast<int32_t>(to_y)};
    }
    ap_writer.pen_position = point;
    return checked_now_and_then();
}

int ap_flush_output() {
    ApWriterState& writer = ap_writer;
    return write_waiting_output(writer.pending, writer.pending_length, writer.write_failed);
}

double ap_output_unit() { return ap_writer.output_unit; }

int ap_begin_output() {
    ApWriterState& writer = ap_writer;
    writer.block_size = ap_block_bytes();
    writer.block_limit = writer.block_size - 6;
    writer.block_byte_count = 0;
    writer.pen_position = Point{};
    writer.pending_length = 0;
    writer.write_failed = false;
    plotter_position = Point{};
    if (live_configuration.output_coordinates == coordinates_incremental && !ap_command(ap_incremental))
        return 0;
    bool full_step = live_configuration.output_units == units_full_step;
    writer.output_unit = full_step ? 50.0 : 25.0;
    writer.maximum_move = static_cast<int32_t>(writer.output_unit * ap_longest_move);
    // The start goes out at once: an output that cannot be written stops before the drawing.
    return ap_command(full_step ? ap_full_step : ap_half_step) && ap_flush_output();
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
        if (next == point) break;  // there now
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
    bool dots_only = record.line_type == 0;
    if (output_pass_state.segment_state == segment_line && !dots_only)
        return draw_line_in_pattern(record, ap_writer.maximum_move, draw_piece);
    set_line_pattern(record.line_type, record.pattern_length, ap_writer.maximum_move);
    // Line type 0: a dot at the end, no line.
    if (output_pass_state.segment_state == segment_line) return ap_pen_up() && ap_move_pen_down(record.end);
    if (!dots_only && !align_pen_with_pattern()) return 0;
    return vectorize_arc(record, draw_chord);
}

int ap_end_output() {
    return ap_write_word_raw(ap_end_of_block) && ap_write_word_raw(ap_end_of_job) &&
           ap_write_word_raw(ap_end_of_block) && ap_flush_output();
}
