// Follows the plotter's pen through the output pass's calls: where it goes down, what it draws
// (arcs in the chords the plotter cuts them into, labels as the plotter writes them), where it
// travels with the pen up. The figures count it; a preview draws it.
#include "preview/preview_row.h"

#include <cmath>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/hard_clip.h"
#include "drawing/output_pass.h"
#include "drawing/placement.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"
#include "drawing/vectorizers.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/writer.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "preview/plot_figures.h"
#include "preview/plotter_text.h"
#include "preview/svg_file.h"

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.14159265358979323846;

struct PlotterPen {
    const FormatDriver* plot_row = nullptr;
    bool preview = false;       // strokes go into the SVG file; nothing reaches plot_row's output
    Point position;             // where the pen is
    int16_t pen = 0;            // the output pen of the strokes
    PenFigures* figures = &plot_figures.pens[0];  // the pen's
    // The pen went down here and has drawn nothing yet: the stroke is written with the style
    // of its first segment.
    bool stroke_pending = false;
    Point stroke_start;
    StrokeStyle style;
    // Inside plot_row's own draw_segment: the moves it makes for dashes and chords are its
    // own way of drawing what was measured already.
    int inside_plot_row = 0;
    bool document_begun = false;
    bool sheet_taken = false;
    SvgRectangle sheet;
    std::string file_name;
    std::vector<Point> points;  // of one segment, as the plotter draws it
};
PlotterPen plotter;

double distance(const Point& a, const Point& b) {
    double dx = static_cast<double>(b.x) - a.x;
    double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

PenFigures& figures() { return *plotter.figures; }

const StrokeStyle solid_style;

bool hpgl_output() {
    int16_t format = run_formats.output_format;
    return format == format_hp74xx || format == format_hp75xx;
}

// How the plotter shows a segment's line type: the HP-GL patterns of line types 1 to 6 as
// dashes of the pattern length, line type 0 as dots at the points.
StrokeStyle style_of(const SegmentRecord& record) {
    StrokeStyle style;
    int type = std::abs(static_cast<int>(record.line_type));
    if (record.line_type == 0) {
        style.dots = true;
        return style;
    }
    if (type >= 7 || record.pattern_length == 0) return style;
    int64_t total = 0;
    for (const PatternStep* step = line_patterns[type]; step->pen_state != 0; ++step) {
        int32_t length = static_cast<int32_t>(static_cast<int64_t>(record.pattern_length) * step->percent / 100);
        style.dashes.push_back(length);
        total += length;
    }
    if (total == 0) style.dashes.clear();
    return style;
}

void travel_to(const Point& point) {
    figures().travel_length += distance(plotter.position, point);
    if (plotter.preview) add_svg_travel(plotter.position, point);
    plotter.position = point;
}

// The pen goes on to point, drawing: the length it draws is counted.
[[gnu::always_inline]] inline void measure_to(const Point& point) {
    figures().drawing_length += distance(plotter.position, point);
    plotter.position = point;
}

// The pen goes on to point, drawing.
int draw_to(const Point& point) {
    measure_to(point);
    if (!plotter.preview) return 1;
    return add_svg_point(point);
}

// Where a stroke's line type changes, the preview begins a new stroke in the new style.
int begin_drawing(const StrokeStyle& style) {
    if (!plotter.preview) return 1;
    if (plotter.stroke_pending) {
        plotter.stroke_pending = false;
        plotter.style = style;
        return start_svg_stroke(plotter.stroke_start, style);
    }
    if (!svg_stroke_open() || !(style == plotter.style)) {
        plotter.style = style;
        return start_svg_stroke(plotter.position, style);
    }
    return 1;
}

int end_drawing() {
    if (!plotter.preview) return 1;
    if (plotter.stroke_pending) {
        // Down and up in one place: a dot.
        plotter.stroke_pending = false;
        if (!start_svg_stroke(plotter.stroke_start, StrokeStyle{})) return 0;
    }
    return end_svg_stroke();
}

int collect_chord_end(const SegmentRecord& chord) {
    plotter.points.push_back(chord.end);
    return 1;
}

// The HP plotters draw an arc from where their pen stands, around the centre the writer sends
// in plotter units, through the sweep it sends (whole degrees on HP 74xx, hundredths on HP
// 75xx), in equal chords of at most the chord angle it sends (0.5 to 180 degrees).
void hpgl_arc_points(const SegmentRecord& record, uint8_t state) {
    const Point& current = emission.current_point;
    double sweep = segment_direction(record.centre, record.end) - segment_direction(record.centre, current);
    if (sweep == 0) {
        sweep = two_pi;
    } else {
        if (sweep < 0) sweep += two_pi;
        if (state == segment_clockwise) sweep -= two_pi;
    }
    double degrees = sweep * 180 / pi;
    int32_t whole_degrees = round_half_away(degrees);
    bool hp74xx = run_formats.output_format == format_hp74xx;
    // A sweep that would be written as 0 goes to its end as a straight move.
    if (hp74xx ? whole_degrees == 0 : std::fabs(degrees) < 0.005) {
        plotter.points.push_back(record.end);
        return;
    }
    double written = hp74xx ? whole_degrees : std::round(degrees * 100.0) / 100.0;
    int32_t magnitude = whole_degrees < 0 ? -whole_degrees : whole_degrees;
    int32_t chord = record.chord_angle;
    if (magnitude <= chord) chord = magnitude - 1;
    double chord_angle = chord < 0.5 ? 0.5 : chord > 180 ? 180.0 : chord;

    double unit = plotter.plot_row->output_unit();
    if (!(unit > 0)) unit = 24.88;
    double cx = round_quotient(record.centre.x, unit);
    double cy = round_quotient(record.centre.y, unit);
    double sx = round_quotient(plotter.position.x, unit);
    double sy = round_quotient(plotter.position.y, unit);
    double radius = std::hypot(sx - cx, sy - cy);
    double start_angle = std::atan2(sy - cy, sx - cx);
    auto chords = static_cast<int32_t>(std::ceil(std::fabs(written) / chord_angle - 1e-9));
    if (chords < 1) chords = 1;
    double step = written * pi / 180.0 / chords;
    const ChordAngles& angles = chord_angles(start_angle, step, chords, false);
    for (std::size_t i = 0; i < angles.cosines.size(); ++i) {
        plotter.points.push_back(Point{round_half_away((cx + radius * angles.cosines[i]) * unit),
                                       round_half_away((cy + radius * angles.sines[i]) * unit)});
    }
}

// The points the plotter's pen passes through for the segment being drawn.
void plotted_points(const SegmentRecord& record) {
    plotter.points.clear();
    uint8_t state = output_pass_state.segment_state;
    if (state != segment_clockwise && state != segment_counter_clockwise) {
        plotter.points.push_back(record.end);
    } else if (hpgl_output()) {
        hpgl_arc_points(record, state);
    } else {
        // The other writers cut arcs into chords themselves, as the drawing model does.
        SegmentRecord solid = record;
        solid.line_type = line_type_solid;
        vectorize_arc(solid, collect_chord_end);
    }
}

SvgRectangle rectangle(int32_t left, int32_t bottom, int32_t right, int32_t top) {
    return SvgRectangle{left, bottom, right, top};
}

// The paper on the plotter's axes. The window fields place the hard-clip area's corner on the
// sheet, also after a window check has moved it.
SvgRectangle sheet_of_hard_clip() {
    int16_t paper = live_configuration.paper_size;
    if (paper < 0 || paper > 9) paper = 0;
    double unit = live_configuration.paper_system == paper_us ? 25400.0 : 1000.0;
    int32_t left = wrapping_subtract(hard_clip.x0, truncate_to_int32(window_fields.minimum_x * unit));
    int32_t bottom = wrapping_subtract(hard_clip.y0, truncate_to_int32(window_fields.minimum_y * unit));
    return rectangle(left, bottom, wrapping_add(left, sheet_width[paper]), wrapping_add(bottom, sheet_height[paper]));
}

int begin_document() {
    if (plotter.document_begun) return 1;
    plotter.document_begun = true;
    SvgFrame frame;
    frame.sheet = plotter.sheet_taken ? plotter.sheet : sheet_of_hard_clip();
    const OutputWindow& window = placement.output_window;
    frame.window = rectangle(window.xl, window.yb, window.xr, window.yt);
    frame.title = text_format(message_text(246), file_names.input_file_name);
    int pens = 0;
    for (int pen = 1; pen <= 24; ++pen) pens += emission.pen_element_counts[pen] != 0;
    frame.text_rows = pens + 3;
    return begin_svg_document(frame);
}

// The slots of both rows.

int plot_read_input() { return plotter.plot_row->read_input(); }

int plot_begin_output() {
    plotter.position = Point{};
    plotter.stroke_pending = false;
    if (plotter.preview) return begin_document();
    return plotter.plot_row->begin_output();
}

int plot_begin_pen(int16_t pen) {
    plotter.pen = pen;
    plotter.figures = &plot_figures.pens[pen >= 1 && pen <= 24 ? pen : 0];
    begin_pen_figures(pen);
    if (plotter.preview) return begin_svg_pen(pen, figures().width);
    return plotter.plot_row->begin_pen(pen);
}

int plot_move_pen_down(const Point& point) {
    if (plotter.inside_plot_row) return plotter.plot_row->move_pen_down(point);
    travel_to(point);
    if (!plotter.preview) return plotter.plot_row->move_pen_down(point);
    if (svg_stroke_open() && !end_svg_stroke()) return 0;
    plotter.stroke_pending = true;
    plotter.stroke_start = point;
    return check_progress();
}

int plot_pen_up() {
    if (plotter.inside_plot_row) return plotter.plot_row->pen_up();
    if (!plotter.preview) return plotter.plot_row->pen_up();
    return end_drawing();
}

// An arc measured along the chords the plotter draws it with. (Apart from the common road,
// which then needs no registers of its own.)
[[gnu::noinline]] void measure_arc(const SegmentRecord& record) {
    plotted_points(record);
    for (const Point& point : plotter.points) draw_to(point);
}

[[gnu::noinline]] int preview_draw_segment(const SegmentRecord& record);

int plot_draw_segment(const SegmentRecord& record) {
    if (plotter.inside_plot_row) return plotter.plot_row->draw_segment(record);
    if (!plotter.preview) {
        // Most of a drawing: a straight line measured on its way to the plot file.
        if (output_pass_state.segment_state == segment_line) {
            measure_to(record.end);
        } else {
            measure_arc(record);
        }
        ++plotter.inside_plot_row;
        int result = plotter.plot_row->draw_segment(record);
        --plotter.inside_plot_row;
        return result;
    }
    return preview_draw_segment(record);
}

// The measuring row's draw_segment over the HP-GL writer (never a preview's). The writer draws
// a segment with one command of its own and never calls back through this row, so a straight
// line needs no count around it: measured, it goes on to the writer's straight road, in the
// call this one ends with.
int measure_hpgl_draw_segment(const SegmentRecord& record) {
    if (plotter.inside_plot_row || output_pass_state.segment_state != segment_line) return plot_draw_segment(record);
    measure_to(record.end);
    return hpgl_draw_line(record);
}

int preview_draw_segment(const SegmentRecord& record) {
    // The style of a solid line is known without building it.
    if (record.line_type == line_type_solid) {
        if (!begin_drawing(solid_style)) return 0;
    } else if (!begin_drawing(style_of(record))) {
        return 0;
    }
    plotted_points(record);
    for (const Point& point : plotter.points)
        if (!draw_to(point)) return 0;
    return 1;
}

int plot_write_point() {
    const WorkElement& element = emission.element_being_built;
    travel_to(element.start);
    if (!plotter.preview) return plotter.plot_row->write_point();
    if (!start_svg_stroke(element.start, StrokeStyle{})) return 0;
    return end_svg_stroke();
}

// Strokes of a label the plotter draws from its own text command.
int plot_text_stroke(const Point* points, int count) {
    if (count < 1) return 1;
    travel_to(points[0]);
    if (plotter.preview && !start_svg_stroke(points[0], StrokeStyle{})) return 0;
    for (int i = 1; i < count; ++i)
        if (!draw_to(points[i])) return 0;
    return plotter.preview ? end_svg_stroke() : 1;
}

int plot_write_label() {
    if (labels_written_as_text()) {
        Point end = plotter.position;
        if (!plot_label_as_text(plot_text_stroke, end)) return 0;
        // The pen ends the text where the character cell after it begins.
        travel_to(end);
        return plotter.preview ? 1 : plotter.plot_row->write_label();
    }
    // Drawn as strokes: the format's own label slot draws them through this row.
    return plotter.plot_row->write_label();
}

int plot_end_output() {
    if (plotter.preview) return end_drawing();
    return plotter.plot_row->end_output();
}

double plot_output_unit() { return plotter.plot_row->output_unit(); }

constexpr FormatDriver plotter_row = {plot_read_input, plot_begin_output, plot_begin_pen, plot_write_label,
                                      plot_write_point, plot_move_pen_down, plot_pen_up, plot_draw_segment,
                                      plot_end_output, plot_output_unit};

constexpr FormatDriver with_draw_segment(FormatDriver row, int (*draw_segment)(const SegmentRecord&)) {
    row.draw_segment = draw_segment;
    return row;
}
constexpr FormatDriver hpgl_measuring_row = with_draw_segment(plotter_row, measure_hpgl_draw_segment);

}  // namespace

const FormatDriver& measuring_row(const FormatDriver& plot_row) {
    plotter.plot_row = &plot_row;
    plotter.preview = false;
    return plot_row.draw_segment == hpgl_draw_segment ? hpgl_measuring_row : plotter_row;
}

const FormatDriver& preview_row(const FormatDriver& plot_row) {
    plotter.plot_row = &plot_row;
    plotter.preview = true;
    return plotter_row;
}

void begin_plot_measuring() {
    reset_plot_figures();
    plotter.position = Point{};
    plotter.pen = 0;
    plotter.figures = &plot_figures.pens[0];
    plotter.stroke_pending = false;
    plotter.inside_plot_row = 0;
    plotter.document_begun = false;
}

void take_preview_sheet() {
    plotter.sheet = sheet_of_hard_clip();
    plotter.sheet_taken = true;
}

void set_preview_file_name(const char* name) { plotter.file_name = name ? name : ""; }

int open_preview_output(int16_t) {
    if (!svg_file_open()) {
        if (!open_svg_file(plotter.file_name.c_str())) return 0;
        std::string line = text_format("%s %s...", message_text(104), plotter.file_name.c_str());
        show_status(line.c_str(), 7);
    }
    zero_point(plotter_position);
    zero_point(emission.current_point);
    return 1;
}

int finish_preview() {
    std::vector<SvgTextLine> lines;
    for (int16_t pen = 1; pen <= 24; ++pen)
        if (plot_figures.pens[pen].drawn) lines.push_back(SvgTextLine{pen, pen_figure_line(pen)});
    lines.push_back(SvgTextLine{0, total_figure_line()});
    for (const std::string& line : speed_note_lines()) lines.push_back(SvgTextLine{0, line});
    // A pass that drew nothing has begun no document.
    if (!svg_file_open() && !open_preview_output(0)) return 0;
    int begun = begin_document();
    plotter.sheet_taken = false;
    if (!begun) {
        abandon_svg_file();
        return 0;
    }
    return finish_svg_document(lines);
}

void abandon_preview() {
    plotter.sheet_taken = false;
    abandon_svg_file();
}
