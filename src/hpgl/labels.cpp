#include "drawing/arithmetic.h"
#include "hpgl/labels.h"

#include <cstring>

#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/lexer.h"
#include "hpgl/reader.h"
#include "messages/message_table.h"
#include "messages/reporting.h"

LabelState label_state;

namespace {

constexpr int32_t default_character_width = 2850;
constexpr int32_t default_character_height = 3750;

void set_default_direction() {
    label_state.run = 1;
    label_state.rise = 0;
    label_state.direction_angle = 0;
    label_state.direction_sine = 0;
    label_state.direction_cosine = 1;
}

// DR and SR need both scaling points; as with SC the text is only a warning.
void warn_without_scaling_points() {
    if (!hpgl_reader.p1_defined || !hpgl_reader.p2_defined)
        report_message(hpgl_lexer.current_mnemonic, message_text(177), report_warning);
}

// Reads the second of two reals; its absence is a syntax error and the command is dropped.
int read_second_real(double& out) {
    int result = read_real(out);
    if (result == no_parameter) return report_syntax_error() == read_ok ? no_parameter : read_stop;
    return result;
}

struct OriginOffset {
    int32_t dx;
    int32_t dy;
};

// The offset that moves the current point to the start of a label for its label origin:
// 1..9 put the origin on the text's corners, middles and centre, 11..19 the same half a
// character cell further out.
OriginOffset label_origin_offset(int16_t origin, int32_t length, int32_t height, int32_t width) {
    int32_t l2 = length / 2;
    int32_t h2 = height / 2;
    int32_t w2 = width / 2;
    int32_t h_and_half = wrap_to_int32(static_cast<int64_t>(height) + h2);
    int32_t l_and_half = wrap_to_int32(static_cast<int64_t>(length) + w2);
    switch (origin) {
        case 2: return {0, -h2};
        case 3: return {0, -height};
        case 4: return {-l2, 0};
        case 5: return {-l2, -h2};
        case 6: return {-l2, -height};
        case 7: return {-length, 0};
        case 8: return {-length, -h2};
        case 9: return {-length, -height};
        case 11: return {w2, h2};
        case 12: return {w2, -h2};
        case 13: return {w2, -h_and_half};
        case 14: return {-l2, h2};
        case 15: return {-l2, -h2};
        case 16: return {-l2, -h_and_half};
        case 17: return {-l_and_half, h2};
        case 18: return {-l_and_half, -h2};
        case 19: return {-l_and_half, -h_and_half};
        default: return {0, 0};  // 1, and a refused value kept after the user went on
    }
}

// The stroke font reaches a third of the height below the baseline (descenders) and above the
// capitals (accents), and a text with line feeds goes on below its first line. The output
// window is the extents, so without these the vectorized text would be clipped where it lies
// at the edge of the drawing. The corners are taken without moving the pen.
void extend_extents_by_glyph_reach(const Point& start, int32_t length, int32_t count) {
    const LabelState& s = label_state;
    int64_t line_feeds = 0;
    for (int32_t i = 0; i < count; ++i)
        if (hpgl_lexer.parameter_text[i] == '\n') ++line_feeds;
    double below = -(s.character_height / 3 + static_cast<double>(line_feeds) * s.line_feed);
    // In double: a height near the 32-bit limit would overflow the integer sum.
    double above = static_cast<double>(s.character_height) + s.character_height / 3;
    Point end = emission.current_point;
    for (double across : {below, above}) {
        for (double along : {0.0, static_cast<double>(length)}) {
            double dx = along + across * s.slant;
            emission.current_point.x =
                truncate_to_int32(start.x + dx * s.direction_cosine - across * s.direction_sine);
            emission.current_point.y =
                truncate_to_int32(start.y + dx * s.direction_sine + across * s.direction_cosine);
            extend_extents();
        }
    }
    emission.current_point = end;
}

}  // namespace

void reset_label_state() {
    LabelState defaults;
    defaults.carriage_return_point = label_state.carriage_return_point;
    std::memcpy(defaults.buffered_label, label_state.buffered_label, sizeof defaults.buffered_label);
    label_state = defaults;
}

// ---- Character sets -------------------------------------------------------------------

static int read_set_number(int16_t& set) {
    int16_t number = 0;
    int result = read_int(number);
    if (result != read_ok && result != no_parameter) return result;
    set = result == read_ok ? number : 0;
    return read_ok;
}

int hpgl_cs() {
    int result = read_set_number(label_state.standard_set);
    if (result == read_ok && !label_state.alternate_selected) label_state.active_set = label_state.standard_set;
    return result;
}

int hpgl_ca() {
    int result = read_set_number(label_state.alternate_set);
    if (result == read_ok && label_state.alternate_selected) label_state.active_set = label_state.alternate_set;
    return result;
}

int hpgl_ss() {
    label_state.active_set = label_state.standard_set;
    label_state.alternate_selected = false;
    return read_ok;
}

int hpgl_sa() {
    label_state.active_set = label_state.alternate_set;
    label_state.alternate_selected = true;
    return read_ok;
}

// ---- Direction ------------------------------------------------------------------------

int hpgl_di() {
    label_state.relative_direction = false;
    double run = 0;
    int result = read_real(run);
    if (result == no_parameter) {
        set_default_direction();
        return read_ok;
    }
    if (result != read_ok) return result;
    double rise = 0;
    result = read_second_real(rise);
    if (result != read_ok) return result == no_parameter ? read_ok : result;
    label_state.run = run;
    label_state.rise = rise;
    label_state.carriage_return_point = emission.current_point;
    update_label_direction();
    return read_ok;
}

int hpgl_dr() {
    label_state.relative_direction = true;
    warn_without_scaling_points();
    double run_percent = 0;
    int result = read_real(run_percent);
    if (result == no_parameter) {
        label_state.run_percent = 1;
        label_state.rise_percent = 0;
        set_default_direction();
        return read_ok;
    }
    if (result != read_ok) return result;
    double rise_percent = 0;
    result = read_second_real(rise_percent);
    if (result != read_ok) return result == no_parameter ? read_ok : result;
    label_state.run_percent = run_percent;
    label_state.rise_percent = rise_percent;
    label_state.carriage_return_point = emission.current_point;
    update_relative_direction();
    update_label_direction();
    return read_ok;
}

void update_relative_direction() {
    if (!label_state.relative_direction) return;
    label_state.run = hpgl_reader.p1p2_span.x * label_state.run_percent;
    label_state.rise = hpgl_reader.p1p2_span.y * label_state.rise_percent;
}

void update_label_direction() {
    LabelDirection direction = label_direction(label_state.run, label_state.rise);
    label_state.direction_angle = direction.angle;
    label_state.direction_sine = direction.sine;
    label_state.direction_cosine = direction.cosine;
}

// ---- Size and slant -------------------------------------------------------------------

int hpgl_si() {
    label_state.relative_size = false;
    double width = 0;
    int result = read_real(width);
    if (result == no_parameter) {
        label_state.character_width = default_character_width;
        label_state.character_height = default_character_height;
        update_character_cell();
        return read_ok;
    }
    if (result != read_ok) return result;
    double height = 0;
    result = read_second_real(height);
    if (result != read_ok) return result == no_parameter ? read_ok : result;
    label_state.character_width = truncate_to_int32(width * 10000);
    label_state.character_height = truncate_to_int32(height * 10000);
    update_character_cell();
    return read_ok;
}

int hpgl_sr() {
    label_state.relative_size = true;
    warn_without_scaling_points();
    const Point& span = hpgl_reader.p1p2_span;
    double width_percent = 0;
    int result = read_real(width_percent);
    if (result == no_parameter) {
        // The percents that give the default 2850 by 3750 um on this P1-P2 span.
        if (span.x != 0) label_state.width_percent = 285000.0 / span.x;
        if (span.y != 0) label_state.height_percent = 375000.0 / span.y;
        update_relative_size();
        return read_ok;
    }
    if (result != read_ok) return result;
    double height_percent = 0;
    result = read_second_real(height_percent);
    if (result != read_ok) return result == no_parameter ? read_ok : result;
    label_state.width_percent = width_percent;
    label_state.height_percent = height_percent;
    update_relative_size();
    return read_ok;
}

void update_relative_size() {
    if (!label_state.relative_size) return;
    const Point& span = hpgl_reader.p1p2_span;
    label_state.character_width = truncate_to_int32(span.x * label_state.width_percent / 100);
    label_state.character_height = truncate_to_int32(span.y * label_state.height_percent / 100);
    update_character_cell();
}

void update_character_cell() {
    label_state.character_spacing = truncate_to_int32(1.5 * label_state.character_width);
    label_state.line_feed = wrap_to_int32(2 * static_cast<int64_t>(label_state.character_height));
}

int hpgl_sl() {
    double slant = 0;
    int result = read_real(slant);
    if (result != read_ok && result != no_parameter) return result;
    label_state.slant = result == read_ok ? slant : 0;
    return read_ok;
}

// ---- Terminator and origin ------------------------------------------------------------

int hpgl_dt() {
    int byte = 0;
    int result = read_raw_byte(byte);
    if (result != read_ok) return result;
    label_state.label_terminator = static_cast<uint8_t>(byte);
    return read_ok;
}

int hpgl_lo() {
    int16_t origin = 0;
    int result = read_int(origin);
    if (result == no_parameter) {
        label_state.label_origin = 1;
        return read_ok;
    }
    if (result != read_ok) return result;
    label_state.label_origin = origin;
    if (origin < 1 || origin == 10 || origin > 19) return report_syntax_error();
    return read_ok;
}

// ---- Labels ---------------------------------------------------------------------------

int hpgl_lb() {
    int result = read_label_text(hpgl_lexer.parameter_text, 257);
    if (result != read_ok) return result;
    return emit_label() ? read_ok : read_stop;
}

int hpgl_bl() {
    // Read into a scratch buffer so that a text cut off by the end of the input or refused as
    // too long leaves the buffered label as it was.
    char text[sizeof label_state.buffered_label] = {};
    int result = read_label_text(text, 150);
    if (result != read_ok) return result;
    std::memcpy(label_state.buffered_label, text, sizeof text);
    return read_ok;
}

int hpgl_pb() {
    std::memcpy(hpgl_lexer.parameter_text, label_state.buffered_label, sizeof label_state.buffered_label);
    return emit_label() ? read_ok : read_stop;
}

int hpgl_cp() {
    double spaces = 0;
    double lines = 0;
    int result = read_real(spaces);
    if (result == no_parameter) {
        emission.current_point = label_state.carriage_return_point;
        spaces = 0;
        lines = -1;
    } else {
        if (result != read_ok) return result;
        result = read_second_real(lines);
        if (result != read_ok) return result == no_parameter ? read_ok : result;
    }
    move_along_label(truncate_to_int32(label_state.character_spacing * spaces),
                     truncate_to_int32(label_state.line_feed * lines));
    if (emission.pen_state == pen_is_down && !emit_segment(segment_line)) return read_stop;
    return read_ok;
}

int emit_label() {
    const LabelState& s = label_state;
    int32_t count = static_cast<int32_t>(std::strlen(hpgl_lexer.parameter_text));
    int32_t length = wrap_to_int32(static_cast<int64_t>(count) * s.character_spacing);
    int32_t height = s.character_height;
    bool pen_was_down = emission.pen_state == pen_is_down;

    // The open element ends where its last segment ended, before the origin moves the pen.
    if (!end_element()) return 0;
    OriginOffset offset = label_origin_offset(s.label_origin, length, height, s.character_width);
    if (s.label_origin != 1) move_along_label(offset.dx, offset.dy);

    if (!begin_element()) return 0;
    emission.element_being_built.segment_count = static_cast<uint16_t>(count);
    emission.element_being_built.kind = element_label;

    // The corners of the text cell, the slant included, go into the extents; the pen ends
    // the length of the text along the label.
    Point start = emission.current_point;
    int32_t lean = truncate_to_int32(height * s.slant);
    move_along_label(lean, height);
    extend_extents();
    move_along_label(length, 0);
    extend_extents();
    move_along_label(wrap_to_int32(-static_cast<int64_t>(lean)), wrap_to_int32(-static_cast<int64_t>(height)));
    extend_extents();
    extend_extents_by_glyph_reach(start, length, count);
    extend_extents_by_label_strokes(start, s, reinterpret_cast<const uint8_t*>(hpgl_lexer.parameter_text),
                                    static_cast<std::size_t>(count));

    // Without a selected pen no work files are open and the element goes nowhere.
    if (emission.pen_files_open && segment_stream.is_open()) {
        uint8_t attributes[label_attribute_bytes];
        encode_label_attributes(s, attributes);
        if (!write_block(attributes, 1, label_attribute_bytes, segment_stream)) return 0;
        if (count > 0 &&
            !write_block(hpgl_lexer.parameter_text, 1, static_cast<std::size_t>(count), segment_stream))
            return 0;
    }
    if (!write_element()) return 0;
    emission.pen_state = pen_is_up;
    if (pen_was_down) return begin_element();
    return 1;
}

void move_along_label(int32_t dx, int32_t dy) {
    Point& current = emission.current_point;
    double cosine = label_state.direction_cosine;
    double sine = label_state.direction_sine;
    current.x = truncate_to_int32(current.x + dx * cosine - dy * sine);
    current.y = truncate_to_int32(current.y + dx * sine + dy * cosine);
    plotter_position.x = round_quotient(current.x, input_unit);
    plotter_position.y = round_quotient(current.y, input_unit);
}
