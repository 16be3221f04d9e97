// CIL-5000 output: every stroke as straight statements in 0.1 mm units, with no spaces or
// line ends between statements. A move lifts the pen and a draw puts it down, so pen_up
// writes nothing.
#include "cil/writer.h"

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

int write_text(const char* text) { return write_output(text, std::strlen(text)); }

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

int cil_write_coordinates(const Point& point) {
    int32_t x = round_quotient(point.x, cil_writer.output_unit);
    int32_t y = round_quotient(point.y, cil_writer.output_unit);
    int32_t shown_x = x;
    int32_t shown_y = y;
    if (incremental()) {
        shown_x = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(plotter_position.x));
        shown_y = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(plotter_position.y));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%li,%li;", static_cast<long>(shown_x), static_cast<long>(shown_y));
    plotter_position = Point{x, y};
    if (!write_text(text)) return 0;
    return check_progress();
}

int cil_move_pen_down(const Point& point) {
    if (!write_text(incremental() ? "MR" : "MA")) return 0;
    cil_writer.moved_without_drawing = true;
    cil_writer.last_move = point;
    return cil_write_coordinates(point);
}

int cil_draw_to(const Point& point) {
    cil_writer.moved_without_drawing = false;
    if (!write_text(incremental() ? "DR" : "DA")) return 0;
    return cil_write_coordinates(point);
}

double cil_output_unit() { return cil_writer.output_unit; }

int cil_begin_output() {
    cil_writer.output_unit = 100.0;
    cil_writer.moved_without_drawing = false;
    if (!write_text("SO;")) return 0;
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
    set_line_pattern(record.line_type, record.pattern_length, cil_writer.solid_pattern_length);
    bool dots_only = record.line_type == 0;
    if (output_pass_state.segment_state == segment_line) {
        // Line type 0: dots at the points. The pen-up first marks a start nothing was drawn
        // from, as the pen going down and up does on the AP plotters.
        if (dots_only) return cil_pen_up() && cil_move_pen_down(record.end) && dab(record.end);
        if (!align_pen_with_pattern()) return 0;
        return draw_pattern_line(record, draw_piece);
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
    if (!write_text("MA0,0;PK;")) return 0;
    plotter_position = Point{};
    return check_progress();
}
