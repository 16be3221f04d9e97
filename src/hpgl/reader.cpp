/*
 * Turns HP-GL commands into work elements. read_hpgl_file sets the plotter defaults, then takes
 * one mnemonic after another and calls its handler, which reads its own parameters through the
 * lexer and updates hpgl_coordinates, hpgl_reader and the shared emission state. Drawing goes
 * through emission.current_point, which has to hold a stroke's end before emit_segment is called.
 * The returned result steers the loop: read_stop ends the reading, end_of_input leads on to the
 * next input file, and other results continue with the next command. When P1 or P2 changes, the
 * span has to be renewed before the pattern length and user factors derived from it.
 */
#include "drawing/arithmetic.h"
#include "hpgl/reader.h"

#include <cmath>
#include <cstring>

#include "config/configuration.h"
#include "drawing/hard_clip.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/labels.h"
#include "hpgl/lexer.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

HpglReaderState hpgl_reader;

namespace {

// Becomes input_unit when reading starts, so 1000 plotter units are 24880 micrometres.
constexpr double hpgl_plotter_unit = 24.88;  // micrometres per HP-GL plotter unit
constexpr double pi = 3.14159265358979323846;

// Default P1 and P2 in micrometres: HP 74xx by paper (A4, A, A3, B) ...
struct ScalingPoints {
    Point p1;
    Point p2;
};
// hp74xx_paper_row supplies the index, so the rows have to stay in the order of the paper numbers
// 0 to 3. The A4 row spans 263802 - 15002 = 248800 by 192098 - 12962 = 179136 micrometres, which
// is 10000 by 7200 plotter units.
constexpr ScalingPoints hp74xx_scaling_points[4] = {
    {{15002, 12962}, {263802, 192098}},  // A4
    {{6220, 14828}, {255020, 193964}},   // A
    {{4229, 14977}, {382405, 263777}},   // A3
    {{12987, 6443}, {391163, 255243}},   // B
};
// ... and the half sizes of the page around the centre origin of HP 75xx, by paper A4 ... E.
constexpr Point hp75xx_half_page[10] = {
    {120295, 79616},   // A4
    {111589, 82595},   // A
    {177121, 127858},  // A3
    {183012, 119122},  // B
    {261813, 189064},  // A2
    {246207, 194956},  // C
    {386612, 274378},  // A1
    {397876, 258151},  // D
    {559778, 398554},  // A0
    {524266, 409812},  // E
};

bool pen_down() { return emission.pen_state == pen_is_down; }

// HP 74xx takes the four papers of its tables only; larger sizes fall back to the largest
// paper of the same paper system: A3 for metric sizes, B for US sizes.
int hp74xx_paper_row(int16_t paper) {
    // The paper number itself is the row here, and the fallbacks below rely on the same equality.
    // Whatever the number, the result stays within the four rows.
    if (paper >= 0 && paper <= 3) return paper;
    if (paper == paper_a2 || paper == paper_a1 || paper == paper_a0) return paper_a3;
    return paper_b;
}

// A paper number outside 0 to 9 takes the A4 row, which keeps the index inside the ten-row table.
int hp75xx_paper_row(int16_t paper) { return paper >= 0 && paper <= 9 ? paper : static_cast<int>(paper_a4); }

// The span is signed: it is negative on an axis where P2 lies below P1, and that mirrors the user
// scaling. Call this after each change of P2 that does not itself come from the span.
void set_span() {
    // Far-apart points from the input wrap around here instead of overflowing a signed integer,
    // which would be undefined behaviour.
    hpgl_reader.p1p2_span.x = wrapping_subtract(hpgl_coordinates.p2.x, hpgl_coordinates.p1.x);
    hpgl_reader.p1p2_span.y = wrapping_subtract(hpgl_coordinates.p2.y, hpgl_coordinates.p1.y);
}

void take_default_scaling_points() {
    default_scaling_points(run_formats.input_format, live_configuration.paper_size,
                           hpgl_coordinates.p1, hpgl_coordinates.p2);
    set_span();
}

// The hard-clip limits of a format's paper, as PS without parameters takes them.
void paper_hard_clip(int16_t format, int16_t paper, Point& low, Point& high) {
    if (format == format_hp74xx) {
        int row = hp74xx_paper_row(paper);
        // HP 74xx has its origin in the lower left corner of the area, while the other branch puts
        // it in the centre, with limits of equal size on both sides.
        low = Point{0, 0};
        high = Point{hp74xx_x1[row], hp74xx_y1[row]};
        return;
    }
    int row = hp75xx_paper_row(paper);
    high = Point{hp75xx_half_width[row], hp75xx_half_height[row]};
    low = Point{-high.x, -high.y};
}

// The user factors and the user position from the current point, once the user window and
// the scaling points are known. A window or a P1-P2 span of no size cannot be mapped.
void compute_scaling() {
    HpglCoordinateState& state = hpgl_coordinates;
    double span_x = static_cast<double>(hpgl_reader.p1p2_span.x);
    double span_y = static_cast<double>(hpgl_reader.p1p2_span.y);
    // This test also guards the mapping against a division by zero. Scaling is switched off, while
    // the factors of an earlier SC stay stored.
    if (state.user_window[0] == state.user_window[1] || state.user_window[2] == state.user_window[3] ||
        span_x == 0 || span_y == 0) {
        state.scaling = false;
        return;
    }
    // A window from 0 to 100 over a span of 248800 micrometres gives 100 / 248800, about 0.0004
    // user units per micrometre.
    state.user_factors[0] = (state.user_window[1] - state.user_window[0]) / span_x;
    state.user_factors[1] = (state.user_window[3] - state.user_window[2]) / span_y;
    // P1 maps to the window's first value. With the window 0 to 100 and the span 248800, a current
    // point 124400 micrometres right of P1 gets the user position 50.
    state.user_position[0] = state.user_window[0] +
        (static_cast<double>(emission.current_point.x) - state.p1.x) * state.user_factors[0];
    state.user_position[1] = state.user_window[2] +
        (static_cast<double>(emission.current_point.y) - state.p1.y) * state.user_factors[1];
}

// The optional chord tolerance of AA, AR and CI, for an arc of radius r. The end of the
// input where the tolerance could follow leaves it absent: the arc before it is complete,
// and the caller draws it before it passes the end on.
int read_chord_tolerance(int32_t radius) {
    // Mode 0 takes the tolerance as an angle in degrees. Otherwise it is the greatest distance
    // between chord and arc, converted to an angle below. Both ways leave the result in
    // hpgl_reader.chord_angle, from where the callers copy it into the segment.
    if (hpgl_reader.chord_mode == 0) {
        double tolerance = 0;
        int result = read_real(tolerance);
        if (result == no_parameter || result == end_of_input) {
            hpgl_reader.chord_angle = 5;
            return result == end_of_input ? end_of_input : read_ok;
        }
        if (result != read_ok) return result;
        // The angle is folded into 0 to 180 degrees: 270 becomes 360 - 270 = 90, and -400 becomes
        // 40. The result therefore fits the 8-bit field of the segment.
        tolerance = std::fabs(std::fmod(tolerance, 360.0));
        if (tolerance > 180) tolerance = 360 - tolerance;
        hpgl_reader.chord_angle = static_cast<int16_t>(tolerance);
        return read_ok;
    }
    int32_t deviation = 0;
    int result = read_length(deviation);
    if (result == no_parameter || result == end_of_input) {
        hpgl_reader.chord_angle = 5;
        return result == end_of_input ? end_of_input : read_ok;
    }
    if (result != read_ok) return result;
    if (deviation <= 0) {
        // No deviation can be met with a positive chord: keep the plotter's default.
        hpgl_reader.chord_angle = 5;
    } else if (radius / 2 < deviation) {
        hpgl_reader.chord_angle = 90;
    } else {
        // A chord that spans the angle a lies r * (1 - cos(a / 2)) away from its arc at most; this
        // solves that for a. Radius 10000 and deviation 100 give 2 * acos(0.99), about 16.2
        // degrees, stored as 16.
        double angle = 2 * std::acos(1 - static_cast<double>(deviation) / radius) * 180 / pi;
        hpgl_reader.chord_angle = static_cast<int16_t>(angle);
    }
    return read_ok;
}

// PA, PR, PD and PU: pairs into the plotter position and the current point, each drawn
// while the pen is down.
int read_coordinate_list() {
    // The list ends with the first result that is not read_ok, normally no_parameter, which the
    // main loop treats like success. A command without pairs therefore just runs through to the
    // carriage return point.
    int result;
    while ((result = read_point(plotter_position, emission.current_point)) == read_ok) {
        if (pen_down() && !emit_segment(segment_line)) return read_stop;
    }
    label_state.carriage_return_point = emission.current_point;
    return result;
}

// Shared by AA and AR, which differ only in how the centre is read. The start of the arc is the
// current point; radius and end point are derived from it, so it must not be overwritten before
// both are known.
int read_arc(bool relative) {
    bool previous_mode = hpgl_coordinates.relative;
    hpgl_coordinates.relative = relative;
    Point centre_plotter;
    int result = read_point(centre_plotter, emission.segment_being_built.centre);
    // The mode is put back before any result is looked at, so that AA between PR moves does not
    // switch the following pairs to absolute, even when its centre cannot be read.
    hpgl_coordinates.relative = previous_mode;
    if (result == no_parameter) return report_syntax_error();
    if (result != read_ok) return result;

    double sweep = 0;
    result = read_real(sweep);
    if (result == no_parameter) return report_syntax_error();
    if (result != read_ok) return result;

    const Point centre = emission.segment_being_built.centre;
    int32_t radius = point_distance(emission.current_point, centre);
    const int tolerance_result = read_chord_tolerance(radius);
    if (tolerance_result != read_ok && tolerance_result != end_of_input) return tolerance_result;
    emission.segment_being_built.chord_angle = static_cast<uint8_t>(hpgl_reader.chord_angle);

    int kind = sweep < 0 ? segment_clockwise : segment_counter_clockwise;
    Point end = emission.current_point;
    // Multiples of 360, including 0, keep the start as the end point. Testing them apart from the
    // general case avoids a small gap from rounding the sine and cosine.
    if (std::fmod(sweep, 360.0) == 0) {
        // a full circle: the pen ends where it started
    } else if (std::fmod(sweep, 180.0) == 0) {
        // Half a turn mirrors the start through the centre in whole numbers, without rounding:
        // centre x 1000 and start x 3000 give 2000 - 3000 = -1000.
        end.x = wrapping_subtract(wrapping_add(centre.x, centre.x), end.x);
        end.y = wrapping_subtract(wrapping_add(centre.y, centre.y), end.y);
    } else {
        // The start's direction from the centre plus the sweep gives the end's direction. The
        // products are taken in tenths of a micrometre and then divided by 10: radius 1000 at 45
        // degrees gives 7071, then 707.
        double angle = segment_direction(centre, emission.current_point) + sweep * pi / 180;
        end.x = wrapping_add(centre.x, round_quotient(truncate_to_int32(10.0 * radius * std::cos(angle)), 10));
        end.y = wrapping_add(centre.y, round_quotient(truncate_to_int32(10.0 * radius * std::sin(angle)), 10));
    }
    emission.current_point = end;
    // The position in plotter units has to follow the arc too, since only read_point updates it
    // otherwise. An end at 24880 micrometres becomes 1000 units.
    plotter_position = Point{round_quotient(end.x, input_unit), round_quotient(end.y, input_unit)};
    if (pen_down() && !emit_segment(kind)) return read_stop;
    return tolerance_result;
}

// Draws the rectangle between the current point and the opposite corner. The corner is read into
// local points, so neither position moves to it, and the last side brings the current point back
// to its start.
int edge_rectangle(bool relative) {
    bool previous_mode = hpgl_coordinates.relative;
    hpgl_coordinates.relative = relative;
    Point corner_plotter;
    Point corner;
    int result = read_point(corner_plotter, corner);
    hpgl_coordinates.relative = previous_mode;
    if (result == no_parameter) return read_ok;
    if (result != read_ok) return result;

    bool was_down = pen_down();
    const Point start = emission.current_point;
    // With the pen up the rectangle becomes an element of its own and the pen is up again
    // afterwards. With the pen down its sides join the element already open.
    if (!was_down && !begin_element()) return read_stop;
    // From start (0, 0) and corner (10, 5) the sides end at (10, 0), (10, 5), (0, 5) and (0, 0).
    const Point corners[4] = {{corner.x, start.y}, corner, {start.x, corner.y}, start};
    for (const Point& p : corners) {
        emission.current_point = p;
        if (!emit_segment(segment_line)) return read_stop;
    }
    if (!was_down && !end_element()) return read_stop;
    return read_ok;
}

}  // namespace

void default_scaling_points(int16_t format, int16_t paper, Point& p1, Point& p2) {
    if (format == format_hp74xx) {
        const ScalingPoints& row = hp74xx_scaling_points[hp74xx_paper_row(paper)];
        p1 = row.p1;
        p2 = row.p2;
        return;
    }
    // Every format other than HP 74xx gets points placed evenly about the origin: for A4, P1 is
    // (-120295, -79616) and P2 is (120295, 79616).
    const Point& half = hp75xx_half_page[hp75xx_paper_row(paper)];
    p1 = Point{-half.x, -half.y};
    p2 = half;
}

// The default A4 span of HP 74xx, 248800 by 179136, has a diagonal of about 306580 micrometres; 4
// percent of it is 12263. The limit of 65500 keeps the conversion within 16 bits. The percentage
// must not be negative, which LT checks.
uint16_t pattern_length_of(const Point& span, double percent) {
    double span_x = span.x;
    double span_y = span.y;
    double length = std::sqrt(span_x * span_x + span_y * span_y) * percent / 100;
    return length > 65500 ? 65500 : static_cast<uint16_t>(length);
}

void recompute_pattern_length() {
    emission.current_pattern_length = pattern_length_of(hpgl_reader.p1p2_span, hpgl_reader.pattern_percent);
}

// Leaves P1, P2 and their span alone. The pattern length comes last because it needs the
// percentage set above, and it uses the span as it stands, so a caller that changes the scaling
// points has to do so first.
void execute_defaults() {
    hpgl_coordinates.relative = false;
    hpgl_coordinates.scaling = false;
    emission.input_window.in_force = false;
    emission.current_line_type = line_type_solid;
    hpgl_reader.pattern_percent = default_pattern_percent;
    hpgl_reader.chord_mode = 0;
    hpgl_reader.chord_angle = 5;
    reset_label_state();
    recompute_pattern_length();
}

int hpgl_ignored() { return read_ok; }

int hpgl_unsupported() {
    // The report's answer decides whether the command is merely skipped or the reading ends.
    return report_unsupported_command(hpgl_lexer.current_mnemonic) ? read_ok : read_stop;
}

int hpgl_pa() {
    hpgl_coordinates.relative = false;
    return read_coordinate_list();
}

int hpgl_pr() {
    hpgl_coordinates.relative = true;
    return read_coordinate_list();
}

int hpgl_pd() {
    if (pen_down()) {
        // A second PD keeps the open element, so its pairs continue the same stroke.
        ++run_counts.duplicate_pen_down;
    } else if (!begin_element()) {
        return read_stop;
    }
    return read_coordinate_list();
}

int hpgl_pu() {
    if (!pen_down()) {
        // Counted only with a pen selected; SP without a parameter sets the output pen to -1, and
        // lifting that is not counted.
        if (emission.current_output_pen > 0) ++run_counts.duplicate_pen_up;
    } else {
        // A pen-down and pen-up without movement marks a point.
        WorkElement& element = emission.element_being_built;
        if (element.segment_count == 0) {
            element.segment_count = 1;
            element.kind = element_point;
        }
        // The element is closed before the pairs are read, so they only move the current point and
        // draw nothing.
        if (!end_element()) return read_stop;
    }
    return read_coordinate_list();
}

int hpgl_aa() { return read_arc(false); }
int hpgl_ar() { return read_arc(true); }

// The circle is an element of its own, so an open one is closed first and, if the pen was down, a
// new one is begun at the centre afterwards.
int hpgl_ci() {
    bool was_down = pen_down();
    const Point centre = emission.current_point;
    emission.segment_being_built.centre = centre;
    if (!end_element()) return read_stop;

    int32_t radius = 0;
    int result = read_length(radius);
    if (result == no_parameter) {
        result = report_syntax_error();
        // When the error is passed over, the pen goes down again as it was before the command.
        if (result == read_ok && was_down && !begin_element()) return read_stop;
        return result;
    }
    if (result != read_ok) return result;

    // extend_extents works on the current point, which is therefore moved to two opposite corners
    // of the circle's bounding box. Centre (5000, 5000) and radius 2000 give (7000, 7000) and
    // (3000, 3000).
    emission.current_point = Point{wrapping_add(centre.x, radius), wrapping_add(centre.y, radius)};
    extend_extents();
    emission.current_point = Point{wrapping_subtract(centre.x, radius), wrapping_subtract(centre.y, radius)};
    extend_extents();

    // A negative radius starts the circle on the left.
    emission.current_point = Point{wrapping_add(centre.x, radius), centre.y};
    // The tolerance needs the size of the radius without its sign. Negating it as an unsigned
    // number avoids signed overflow for the lowest 32-bit value.
    const int tolerance_result =
        read_chord_tolerance(radius < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(radius)) : radius);
    if (tolerance_result != read_ok && tolerance_result != end_of_input) return tolerance_result;
    emission.segment_being_built.chord_angle = static_cast<uint8_t>(hpgl_reader.chord_angle);
    emission.segment_being_built.centre = centre;
    // The segment ends where it starts, on the circle, which makes it a full turn.
    if (!begin_element() || !emit_segment(segment_clockwise) || !end_element()) return read_stop;

    emission.current_point = centre;
    if (was_down && !begin_element()) return read_stop;
    return tolerance_result;
}

int hpgl_ct() {
    int16_t mode = 0;
    int result = read_int(mode);
    if (result == no_parameter) {
        hpgl_reader.chord_mode = 0;
        return read_ok;
    }
    if (result != read_ok) return result;
    hpgl_reader.chord_mode = mode;
    if (mode != 0 && mode != 1) return report_syntax_error();
    return read_ok;
}

int hpgl_df() {
    execute_defaults();
    return read_ok;
}

int hpgl_ea() { return edge_rectangle(false); }
int hpgl_er() { return edge_rectangle(true); }

// P1 and P2 count as defined once IN or IP has set them; DF leaves them, as it leaves P1
// and P2 themselves.
static void set_scaling_points_defined() {
    hpgl_reader.p1_defined = true;
    hpgl_reader.p2_defined = true;
}

int hpgl_in() {
    // The points come before the defaults, because execute_defaults computes the pattern length
    // from the new span.
    take_default_scaling_points();
    if (!end_element()) return read_stop;
    execute_defaults();
    set_scaling_points_defined();
    return read_ok;
}

int hpgl_ip() {
    hpgl_reader.p1_defined = true;
    int32_t x = 0;
    int32_t y = 0;
    // An error the user passes over can still come back as read_ok. Comparing the counter after
    // each pair keeps incomplete values from being taken as a scaling point.
    const uint32_t errors_before = hpgl_lexer.syntax_errors;
    int result = read_long_pair(x, y);
    if (result == no_parameter) {
        take_default_scaling_points();
        set_scaling_points_defined();
        return read_ok;
    }
    if (result != read_ok || hpgl_lexer.syntax_errors != errors_before) return result;
    hpgl_coordinates.p1 = Point{plotter_to_micrometres(x), plotter_to_micrometres(y)};
    result = read_long_pair(x, y);
    // With only one pair the span stays as it was. From the HP 74xx A4 defaults, IP0,0 moves P1 to
    // (0, 0) and P2 to (248800, 179136).
    if (result == no_parameter) {
        // P2 keeps its distance from P1.
        hpgl_coordinates.p2.x = wrapping_add(hpgl_coordinates.p1.x, hpgl_reader.p1p2_span.x);
        hpgl_coordinates.p2.y = wrapping_add(hpgl_coordinates.p1.y, hpgl_reader.p1p2_span.y);
        return read_ok;
    }
    if (result != read_ok || hpgl_lexer.syntax_errors != errors_before) return result;
    hpgl_coordinates.p2 = Point{plotter_to_micrometres(x), plotter_to_micrometres(y)};
    hpgl_reader.p2_defined = true;
    // The new span has to be in place before the pattern length and the user factors below are
    // computed from it.
    set_span();
    if (label_state.relative_direction) {
        update_relative_direction();
        update_label_direction();
    }
    if (label_state.relative_size) update_relative_size();
    recompute_pattern_length();
    if (hpgl_coordinates.scaling) compute_scaling();
    return read_ok;
}

int hpgl_iw() {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const uint32_t errors_before = hpgl_lexer.syntax_errors;
    int result = read_long_pair(x0, y0);
    if (result == no_parameter) return read_ok;
    if (result != read_ok) return result;
    result = read_long_pair(x1, y1);
    if (result == no_parameter) return report_syntax_error();
    // A window cut short by an odd parameter count is not taken.
    if (result != read_ok || hpgl_lexer.syntax_errors != errors_before) return result;
    InputWindow& window = emission.input_window;
    window.in_force = true;
    // The corners may come in any order: each axis is sorted, so low never exceeds high. An x pair
    // of 1000 and 0 is taken as 0 to 1000.
    window.low = Point{plotter_to_micrometres(x0 < x1 ? x0 : x1), plotter_to_micrometres(y0 < y1 ? y0 : y1)};
    window.high = Point{plotter_to_micrometres(x0 < x1 ? x1 : x0), plotter_to_micrometres(y0 < y1 ? y1 : y0)};
    return read_ok;
}

int hpgl_lt() {
    int16_t line_type = 0;
    int result = read_int(line_type);
    if (result == no_parameter) {
        emission.current_line_type = line_type_solid;
        hpgl_reader.pattern_percent = default_pattern_percent;
        recompute_pattern_length();
        return read_ok;
    }
    if (result != read_ok) return result;
    emission.current_line_type = line_type;
    double percent = 0;
    result = read_real(percent);
    // A line type without a percentage goes back to the default of 4 and does not keep the one
    // from an earlier LT.
    if (result == no_parameter) {
        hpgl_reader.pattern_percent = default_pattern_percent;
        result = read_ok;
    } else if (result == read_ok) {
        // A percentage out of range only brings a warning: the line type is taken, the previous
        // percentage stays, and the command counts as read.
        if (percent < 0 || percent > 100) {
            report_at_position(hpgl_lexer.current_mnemonic, message_text(178), report_warning);
        } else {
            hpgl_reader.pattern_percent = percent;
        }
    }
    recompute_pattern_length();
    return result;
}

int hpgl_ps() {
    Point low;
    Point high;
    int result;
    if (run_formats.input_format == format_hp74xx) {
        int16_t size = 0;
        result = read_int(size);
        if (result == no_parameter) {
            paper_hard_clip(run_formats.input_format, live_configuration.paper_size, low, high);
        } else if (result != read_ok) {
            return result;
        } else {
            bool metric = live_configuration.paper_system == paper_metric;
            // Only the choice between two sheets is taken from the number: 4 and above select the
            // small one, A4 or A, and lower numbers A3 or B, by the configured paper system.
            int16_t paper = size >= 4 ? (metric ? paper_a4 : paper_a) : (metric ? paper_a3 : paper_b);
            paper_hard_clip(format_hp74xx, paper, low, high);
        }
    } else {
        int32_t length = 0;
        int32_t width = 0;
        result = read_long(length);
        if (result == no_parameter) {
            paper_hard_clip(run_formats.input_format, live_configuration.paper_size, low, high);
        } else if (result != read_ok) {
            return result;
        } else {
            result = read_long(width);
            if (result == no_parameter) return report_syntax_error();
            if (result != read_ok) return result;
            if (length < 0 || width < 0) return report_syntax_error();
            // The page lies around the centre origin, so each side is halved. The halving is in
            // whole units, and 10001 gives 5000 like 10000; negating the same half keeps both
            // limits symmetrical.
            high = Point{plotter_to_micrometres(length / 2), plotter_to_micrometres(width / 2)};
            low = Point{plotter_to_micrometres(-(length / 2)), plotter_to_micrometres(-(width / 2))};
        }
    }
    hpgl_reader.hard_clip_low = low;
    hpgl_reader.hard_clip_high = high;
    InputWindow& window = emission.input_window;
    if (!window.in_force) {
        window.in_force = true;
        window.low = low;
        window.high = high;
    } else {
        // A window already in force is only ever cut down to the page, never widened, so a smaller
        // IW window survives PS.
        if (window.low.x < low.x) window.low.x = low.x;
        if (window.low.y < low.y) window.low.y = low.y;
        if (window.high.x > high.x) window.high.x = high.x;
        if (window.high.y > high.y) window.high.y = high.y;
    }
    return read_ok;
}

int hpgl_pt() {
    double thickness = 0;
    // The thickness is read to move past the parameter, and its value is dropped.
    return read_real(thickness);
}

int hpgl_sc() {
    HpglCoordinateState& state = hpgl_coordinates;
    // The values are collected here and copied only once all four are read, so a command cut short
    // leaves the previous user window intact.
    double window[4] = {};
    int result = read_real(window[0]);
    if (result == no_parameter) {
        state.scaling = false;
        return read_ok;
    }
    if (!hpgl_reader.p1_defined || !hpgl_reader.p2_defined)
        report_message(hpgl_lexer.current_mnemonic, message_text(177), report_warning);
    state.scaling = true;
    if (result != read_ok) return result;
    for (int i = 1; i < 4; ++i) {
        result = read_real(window[i]);
        if (result == read_ok) continue;
        // Without its whole window no scaling can be computed.
        state.scaling = false;
        return result == no_parameter ? report_syntax_error() : result;
    }
    for (int i = 0; i < 4; ++i) state.user_window[i] = window[i];
    // May switch scaling off again when the window or the P1-P2 span has no size.
    compute_scaling();
    return read_ok;
}

int hpgl_sp() {
    // Saved first, because closing the element lifts the pen. The strokes so far are closed under
    // the old pen before another is selected, and a pen that was down goes down again with the new
    // one.
    uint8_t saved_pen_state = emission.pen_state;
    if (!end_element()) return read_stop;
    int16_t pen = 0;
    int result = read_int(pen);
    if (result == no_parameter) {
        // No pen at all: nothing drawn from here on reaches a pen's files.
        emission.current_output_pen = -1;
        emission.pen_pending = false;
        emission.pen_files_open = false;
        return read_ok;
    }
    if (result != read_ok) return result;
    // With separate input the number in the file is read but does not select a pen.
    if (!run_formats.input_separate) {
        select_input_pen(pen);
        if (pen == 0) {
            // SP0 puts the pen away: nothing is mapped and nothing can be drawn.
            emission.pen_pending = false;
            emission.pen_files_open = false;
            return read_ok;
        }
    }
    if (saved_pen_state == pen_is_down && !begin_element()) return read_stop;
    return read_ok;
}

int read_hpgl_file() {
    // These settings are made once, outside the loop, so plotter state carries over from one input
    // file to the next. The scaling points precede the defaults, which need the span, and
    // input_unit has to be set before the first command converts a coordinate.
    hpgl_coordinates = HpglCoordinateState{};
    take_default_scaling_points();
    paper_hard_clip(run_formats.input_format, live_configuration.paper_size, hpgl_reader.hard_clip_low,
                    hpgl_reader.hard_clip_high);
    execute_defaults();
    hpgl_reader.p1_defined = false;
    hpgl_reader.p2_defined = false;
    input_unit = hpgl_plotter_unit;
    for (;;) {
        int result = next_mnemonic();
        if (result == read_stop) return 0;
        if (result != end_of_input) {
            if (!check_progress()) return 0;
            const char* mnemonic = hpgl_lexer.current_mnemonic;
            // An empty mnemonic has no handler to look up and is passed over.
            if (mnemonic[0] == 0) continue;
            // Most of a drawing is pen moves: their handlers are called without the table.
            if (mnemonic[0] == 'P' && mnemonic[1] == 'A') {
                result = hpgl_pa();
            } else if (mnemonic[0] == 'P' && mnemonic[1] == 'D') {
                result = hpgl_pd();
            } else if (mnemonic[0] == 'P' && mnemonic[1] == 'U') {
                result = hpgl_pu();
            } else {
                const HpglCommand* command = find_hpgl_command(mnemonic);
                if (command == nullptr) {
                    if (!report_unsupported_command(mnemonic)) return 0;
                    continue;
                }
                result = command->handler();
            }
            if (result == read_stop) return 0;
            // The end of the input inside a command's parameters takes the same path as the end
            // between two commands.
            if (result != end_of_input) continue;
        }
        if (!check_stream_error(input_stream)) return 0;
        // The strokes of a file that ends with the pen down belong to its pen.
        if (!end_element()) return 0;
        int next = next_input_file();
        // The value 8 means another input file is ready and the loop goes on with it; other values
        // are handed to the caller as the result.
        if (next != 8) return next;
    }
}
