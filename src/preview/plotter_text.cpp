// The plotter's own text, as the HP-GL writer sends it: LB at the label's placed start, with
// the direction, size and slant of DI, SI and SL as written (mirrored text runs the other way
// with a negative height), not turned or scaled with the drawing.
#include "preview/plotter_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/configuration.h"
#include "drawing/label_strokes.h"
#include "drawing/placement.h"
#include "drawing/run_data.h"
#include "drawing/stroke_font.h"
#include "drawing/work_files.h"

namespace {

// DI and SL go out with four decimals.
double as_written(double value) { return std::round(value * 10000.0) / 10000.0; }

struct TextClip {
    bool in_force = false;  // the plot file declares a window, which clips the plotter's text
    OutputWindow window;
};

// The piece of a stroke from a to b inside the window (Liang-Barsky); false when none is.
bool clip_line(const TextClip& clip, Point& a, Point& b) {
    if (!clip.in_force) return true;
    double x0 = a.x, y0 = a.y, dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double low = 0, high = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - clip.window.xl, clip.window.xr - x0, y0 - clip.window.yb, clip.window.yt - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) low = std::max(low, t);
        else high = std::min(high, t);
        if (low > high) return false;
    }
    b = Point{static_cast<int32_t>(std::lround(x0 + high * dx)), static_cast<int32_t>(std::lround(y0 + high * dy))};
    a = Point{static_cast<int32_t>(std::lround(x0 + low * dx)), static_cast<int32_t>(std::lround(y0 + low * dy))};
    return true;
}

// One glyph stroke, in the pieces the window leaves of it. A stroke has at most 255 points.
int draw_glyph_stroke(const Point* points, int count, const TextClip& clip, TextStroke stroke) {
    if (!clip.in_force || count == 1) {
        bool inside = !clip.in_force || (points[0].x >= clip.window.xl && points[0].x <= clip.window.xr &&
                                         points[0].y >= clip.window.yb && points[0].y <= clip.window.yt);
        return inside ? stroke(points, count) : 1;
    }
    Point piece[256];
    int length = 0;
    for (int i = 1; i < count; ++i) {
        Point a = points[i - 1];
        Point b = points[i];
        bool visible = clip_line(clip, a, b);
        if (length != 0 && (!visible || !(a == piece[length - 1]))) {
            if (!stroke(piece, length)) return 0;
            length = 0;
        }
        if (!visible) continue;
        if (length == 0) piece[length++] = a;
        piece[length++] = b;
    }
    return length == 0 ? 1 : stroke(piece, length);
}

// upright: the text runs along the x axis without slant, so that a glyph may be placed in
// whole grid units.
int draw_glyph(uint8_t code, const Point& origin, int32_t unit_x, int32_t unit_y, double slant,
               const LabelDirection& direction, bool upright, const TextClip& clip, TextStroke stroke) {
    const uint8_t* glyph = glyph_strokes(code);
    bool whole_units = upright && glyph_in_whole_units(code, origin, unit_x, unit_y);
    int strokes = *glyph++;
    Point points[256];
    for (int s = 0; s < strokes; ++s) {
        int count = *glyph++;
        if (whole_units) {
            for (int p = 0; p < count; ++p, glyph += 2)
                points[p] = Point{origin.x + glyph[0] * unit_x, origin.y + (glyph[1] - 2) * unit_y};
        } else {
            for (int p = 0; p < count; ++p, glyph += 2)
                points[p] = transform_glyph_point(origin, glyph[0], glyph[1], unit_x, unit_y, slant, direction);
        }
        if (count != 0 && !draw_glyph_stroke(points, count, clip, stroke)) return 0;
    }
    return 1;
}

}  // namespace

bool labels_written_as_text() {
    int16_t format = run_formats.output_format;
    bool hpgl = format == format_hp74xx || format == format_hp75xx;
    return hpgl && live_configuration.text_vectorizing != choice_yes;
}

int plot_label_as_text(TextStroke stroke, Point& end) {
    LabelAttributes label;
    // Kept from label to label: most drawings have many.
    static std::vector<uint8_t> text;
    if (!read_label_block(label, text)) return 0;
    if (run_settings.mirror == 1) {
        label.run = -label.run;
        label.character_height = -label.character_height;
        label.line_feed = -label.line_feed;
    }
    const LabelDirection direction = label_direction(as_written(label.run), as_written(label.rise));
    TextClip clip{emission.input_window.in_force, placement.output_window};

    Point origin = emission.element_being_built.start;
    Point line_start = origin;
    int32_t unit_x = round_quotient(label.character_width, 4);
    int32_t unit_y = round_quotient(label.character_height, 6);
    double slant = as_written(label.slant);
    bool upright = direction.cosine == 1 && direction.sine == 0 && slant == 0;
    for (uint8_t c : text) {
        if (c == 13) {
            origin = line_start;
        } else if (c == 10) {
            origin.x = truncate_to_int32(origin.x + label.line_feed * direction.sine);
            origin.y = truncate_to_int32(origin.y - label.line_feed * direction.cosine);
            line_start = origin;
        } else if (c >= 32) {
            if (!draw_glyph(c, origin, unit_x, unit_y, slant, direction, upright, clip, stroke)) return 0;
            origin.x = truncate_to_int32(origin.x + label.character_spacing * direction.cosine);
            origin.y = truncate_to_int32(origin.y + label.character_spacing * direction.sine);
        }
    }
    end = origin;
    return 1;
}
