// CIL-5000 output: every stroke as straight statements in 0.1 mm units, with no spaces or
// line ends between statements. A move lifts the pen and a draw puts it down, so pen_up
// writes nothing.
#include "cil/writer.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "config/configuration.h"
#include "drawing/clipping.h"
#include "drawing/label_strokes.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/vectorizers.h"
#include "files/file_services.h"
#include "files/output_sink.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

CilWriterState cil_writer;

namespace {

bool incremental() { return live_configuration.output_coordinates == coordinates_incremental; }

// Room kept free at the end of the pending statements: the longest statement and the byte a
// number may write past its end.
constexpr std::size_t statement_room = 32;

// After every statement: a full buffer goes out.
int flush_when_full() {
    if (cil_writer.pending_length <= sizeof cil_writer.pending - statement_room) return 1;
    return cil_flush_output();
}

// A text shorter than statement_room.
int write_text(const char* text) {
    CilWriterState& writer = cil_writer;
    if (writer.write_failed) return 0;
    std::size_t length = std::strlen(text);
    std::memcpy(writer.pending + writer.pending_length, text, length);
    writer.pending_length += length;
    return flush_when_full();
}

// A stroke of one unit to the right and back: how a point is marked.
int dab(const Point& p) {
    Point right{static_cast<int32_t>(static_cast<uint32_t>(p.x) + 100u), p.y};
    return cil_draw_to(right) && cil_draw_to(p);
}

int draw_piece(const SegmentRecord& record) { return cil_draw_to(record.end); }

int draw_chord(const SegmentRecord& record) { return draw_pattern_line(record, draw_piece); }

// A move puts no ink down here, so a dotted arc marks each chord vertex with a dab, as a
// dotted straight line marks its end.
int dot_at_end(const SegmentRecord& record) {
    return cil_pen_up() && cil_move_pen_down(record.end) && dab(record.end);
}

}  // namespace

int cil_speed_class(int value) {
    if (value == 0) return 0;
    int c = value / 30 + 1;
    return c < 3 ? c : 3;
}

namespace {

constexpr int statements_between_checks = 64;
int statements_since_check = 0;

// The two digits of every number below 100.
constexpr auto two_digits = [] {
    std::array<char, 200> digits{};
    for (int n = 0; n < 100; ++n) {
        digits[2 * n] = static_cast<char>('0' + n / 10);
        digits[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return digits;
}();

// A number in decimal; returns the end. Most numbers of incremental output are steps below
// 100 of either sign, in no order: written without a branch on the sign or the digit count,
// which would be guessed wrong half of the time. The byte after the end may be written.
char* put_number(char* out, int32_t value) {
    uint32_t negative = value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    *out = '-';
    out += negative;
    if (magnitude >= 100) return std::to_chars(out, out + 10, magnitude).ptr;
    const char* pair = two_digits.data() + 2 * magnitude;
    uint32_t two = magnitude >= 10;
    out[0] = pair[1 - two];
    out[1] = pair[1];
    return out + 1 + two;
}

// The statement's code (none for the coordinates alone), then "X,Y;" of a placed point,
// formatted straight into the pending statements: they are most of the output.
int write_statement(const char* code, const Point& point) {
    CilWriterState& writer = cil_writer;
    if (writer.write_failed) return 0;
    // Steps of 0.1 mm are whole numbers of micrometres.
    const double unit = writer.output_unit;
    int32_t x = unit == 100.0 ? round_quotient_by<100>(point.x) : round_quotient(point.x, unit);
    int32_t y = unit == 100.0 ? round_quotient_by<100>(point.y) : round_quotient(point.y, unit);
    int32_t shown_x = x;
    int32_t shown_y = y;
    if (incremental()) {
        shown_x = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(plotter_position.x));
        shown_y = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(plotter_position.y));
    }
    // A code, two numbers of at most 11 characters, "," and ";": within statement_room.
    char* const start = writer.pending + writer.pending_length;
    char* end = start;
    while (*code != '\0') *end++ = *code++;
    end = put_number(end, shown_x);
    *end++ = ',';
    end = put_number(end, shown_y);
    *end++ = ';';
    writer.pending_length += static_cast<std::size_t>(end - start);
    plotter_position = Point{x, y};
    if (!flush_when_full()) return 0;
    // A look at the run (a key, a stop) costs more than a statement: every so many of them.
    if (++statements_since_check < statements_between_checks) return 1;
    statements_since_check = 0;
    return check_progress();
}

}  // namespace

int cil_write_coordinates(const Point& point) { return write_statement("", point); }

int cil_move_pen_down(const Point& point) {
    cil_writer.moved_without_drawing = true;
    cil_writer.last_move = point;
    return write_statement(incremental() ? "MR" : "MA", point);
}

int cil_draw_to(const Point& point) {
    cil_writer.moved_without_drawing = false;
    return write_statement(incremental() ? "DR" : "DA", point);
}

double cil_output_unit() { return cil_writer.output_unit; }

int cil_flush_output() {
    CilWriterState& writer = cil_writer;
    return write_waiting_output(writer.pending, writer.pending_length, writer.write_failed);
}

int cil_begin_output() {
    cil_writer.output_unit = 100.0;
    cil_writer.moved_without_drawing = false;
    cil_writer.pending_length = 0;
    cil_writer.write_failed = false;
    // The start goes out at once: an output that cannot be written stops before the drawing.
    if (!write_text("SO;") || !cil_flush_output()) return 0;
    cil_writer.solid_pattern_length = 3276600;  // 100.0 x 32766.0
    return check_progress();
}

int cil_begin_pen(int16_t pen) {
    int number = 1;
    if (!run_formats.output_separate) {
        number = (pen % 4 + 4) % 4;
        if (number == 0) number = 4;
    }
    char text[32];
    std::snprintf(text, sizeof text, "SP%i;", number);
    if (!write_text(text)) return 0;
    const PenParameters& parameters = current_pen_parameters;
    if (parameters.pen_speed != 0 || parameters.pen_acceleration != 0) {
        int speed = cil_speed_class(parameters.pen_speed);
        int acceleration = cil_speed_class(parameters.pen_acceleration);
        // A class left at 0 takes the other's.
        if (speed == 0) speed = acceleration;
        else if (acceleration == 0) acceleration = speed;
        std::snprintf(text, sizeof text, "VA%i %i;", speed, acceleration);
        if (!write_text(text)) return 0;
    }
    return check_progress();
}

// CIL-5000 has no text of its own: labels are always drawn as strokes, also under a
// configuration that says NO to text vectorizing (the screens offer only YES here).
int cil_write_label() { return vectorize_label(); }

int cil_write_point() {
    const Point start = emission.element_being_built.start;
    return cil_move_pen_down(start) && dab(start);
}

int cil_pen_up() {
    if (!cil_writer.moved_without_drawing) return 1;
    return dab(cil_writer.last_move);
}

int cil_draw_segment(const SegmentRecord& record) {
    bool dots_only = record.line_type == 0;
    if (output_pass_state.segment_state == segment_line && !dots_only)
        return draw_line_in_pattern(record, cil_writer.solid_pattern_length, draw_piece);
    set_line_pattern(record.line_type, record.pattern_length, cil_writer.solid_pattern_length);
    if (output_pass_state.segment_state == segment_line) {
        // Line type 0: dots at the points. The pen-up first marks a start nothing was drawn
        // from, as the pen going down and up does on the AP plotters.
        return cil_pen_up() && cil_move_pen_down(record.end) && dab(record.end);
    }
    if (dots_only) {
        SegmentRecord vertices = record;
        vertices.line_type = line_type_solid;
        return vectorize_arc(vertices, dot_at_end);
    }
    if (!align_pen_with_pattern()) return 0;
    return vectorize_arc(record, draw_chord);
}

int cil_end_output() {
    if (!write_text("MA0,0;PK;") || !cil_flush_output()) return 0;
    plotter_position = Point{};
    return check_progress();
}
