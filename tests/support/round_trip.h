#pragma once
// Black-box round trips: configuration and pen table files for a pair of formats, the
// strokes an AP stream or CIL-5000 statements draw, and a check of strokes against the
// drawing they came from, arcs allowed as chords within the chord angle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ap_stream.h"
#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/stroke_set.h"
#include "support/temp_dir.h"

namespace round_trip {

// Micrometres per HP-GL plotter unit, as the program reads and writes them.
constexpr double hp_unit = 24.88;

struct FormatSetup {
    int input_format;
    int output_format;
    int output_coordinates;   // 0 Absolute, 1 Incremental
    int output_units;         // 2 HP, 3 full step, 4 half step, 5 0.1 mm
    int output_separate = 1;  // 0 one file per pen, 1 one file for all pens
};

// Disk output, no optimization (strokes keep their order), text vectorizing, A3 metric,
// English.
inline std::string configuration_text(const FormatSetup& s) {
    ConfigurationFile file;
    file.input_format = s.input_format;
    file.output_format = s.output_format;
    file.output_separate = s.output_separate;
    file.output_coordinates = s.output_coordinates;
    file.output_units = s.output_units;
    return file.text();
}

// Pens 1 to 4 draw as themselves, 0.3 mm wide.
inline std::string pen_table_bytes(int input_format, int output_format) {
    return identity_pen_table(static_cast<uint8_t>(input_format), static_cast<uint8_t>(output_format), 4);
}

// Writes NAME.CFG and NAME.PEN and returns the arguments that name them.
inline std::vector<std::string> setup_files(const std::string& name, const FormatSetup& s) {
    write_file(name + ".CFG", configuration_text(s));
    write_file(name + ".PEN", pen_table_bytes(s.input_format, s.output_format));
    return {"-C", name + ".CFG", "-P", name + ".PEN"};
}

// The pen-down runs of an AP stream, in micrometres.
inline std::vector<Stroke> ap_strokes(const std::string& bytes) {
    std::vector<Stroke> strokes;
    Stroke stroke;
    bool down = false;
    double unit = 50;
    int64_t x = 0, y = 0;
    for (const ApItem& item : ap_items(bytes)) {
        if (item.is_move) {
            x += item.dx;
            y += item.dy;
            if (down) stroke.push_back({x * unit, y * unit});
            continue;
        }
        if (item.code == 0x15) unit = 50;
        if (item.code == 0x16) unit = 25;
        if (item.code == 0x06 && !down) {
            down = true;
            stroke = {{x * unit, y * unit}};
        }
        if (item.code == 0x07 && down) {
            down = false;
            strokes.push_back(stroke);
        }
        if (item.code == 0x82) break;
    }
    return strokes;
}

// The strokes of absolute CIL-5000 statements (MA starts one, DA draws), in micrometres.
inline std::vector<Stroke> cil_strokes(const std::string& text) {
    std::vector<Stroke> strokes;
    Stroke stroke;
    StrokePoint at;
    for (std::size_t i = 0; i + 2 <= text.size();) {
        std::size_t end = text.find(';', i);
        if (end == std::string::npos) break;
        std::string statement = text.substr(i, end - i);
        i = end + 1;
        std::string command = statement.substr(0, 2);
        if (command != "MA" && command != "DA") continue;
        double px = std::atof(statement.c_str() + 2) * 100;
        std::size_t comma = statement.find(',');
        double py = comma == std::string::npos ? 0 : std::atof(statement.c_str() + comma + 1) * 100;
        if (command == "MA") {
            if (stroke.size() > 1) strokes.push_back(stroke);
            stroke.clear();
        } else {
            if (stroke.empty()) stroke.push_back(at);
            stroke.push_back({px, py});
        }
        at = {px, py};
    }
    if (stroke.size() > 1) strokes.push_back(stroke);
    return strokes;
}

inline std::vector<Stroke> hpgl_strokes_in_micrometres(const std::string& text) {
    std::vector<Stroke> strokes = read_strokes(text);
    for (Stroke& stroke : strokes)
        for (StrokePoint& p : stroke) p = {p.x * hp_unit, p.y * hp_unit};
    return strokes;
}

// A shape of the original drawing, in micrometres: a polyline, or an arc from its start
// around a centre by a sweep in degrees (counter-clockwise positive; 360 a full circle).
struct Shape {
    std::vector<StrokePoint> points;
    bool arc = false;
    StrokePoint centre;
    double sweep = 0;
};

inline Shape polyline_shape(const std::vector<StrokePoint>& points) {
    Shape shape;
    shape.points = points;
    return shape;
}

inline Shape arc_shape(const StrokePoint& start, const StrokePoint& centre, double sweep) {
    Shape shape;
    shape.points = {start};
    shape.arc = true;
    shape.centre = centre;
    shape.sweep = sweep;
    return shape;
}

// Strokes as polylines, to compare one leg of a trip with the next.
inline std::vector<Shape> as_shapes(const std::vector<Stroke>& strokes) {
    std::vector<Shape> shapes;
    for (const Stroke& stroke : strokes) shapes.push_back(polyline_shape(stroke));
    return shapes;
}

inline double distance(const StrokePoint& a, const StrokePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Strokes against shapes, stroke i against shape i, every point moved by offset first.
// Polylines match point by point; arcs by their ends, every vertex on the circle and no
// chord wider than the chord angle.
inline void expect_strokes_match(const std::vector<Stroke>& strokes, const std::vector<Shape>& shapes,
                                 double tolerance, const StrokePoint& offset, double chord_angle = 5) {
    ASSERT_EQ(strokes.size(), shapes.size());
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const Shape& shape = shapes[s];
        Stroke stroke = strokes[s];
        for (StrokePoint& p : stroke) p = {p.x + offset.x, p.y + offset.y};
        if (!shape.arc && shape.points.size() == 1) {
            // A point: a dot, or a dab that goes a device step away and comes back.
            EXPECT_LE(distance(stroke.front(), shape.points[0]), tolerance) << "point " << s;
            EXPECT_LE(distance(stroke.back(), shape.points[0]), tolerance) << "point " << s;
            for (std::size_t i = 0; i < stroke.size(); ++i)
                EXPECT_LE(distance(stroke[i], shape.points[0]), 2 * tolerance) << "point " << s << " vertex " << i;
            continue;
        }
        if (!shape.arc) {
            ASSERT_EQ(stroke.size(), shape.points.size()) << "stroke " << s << " " << describe_stroke(stroke);
            for (std::size_t i = 0; i < stroke.size(); ++i)
                EXPECT_LE(distance(stroke[i], shape.points[i]), tolerance) << "stroke " << s << " point " << i;
            continue;
        }
        const StrokePoint& c = shape.centre;
        StrokePoint start = shape.points[0];
        double r = distance(start, c);
        double a0 = std::atan2(start.y - c.y, start.x - c.x);
        double a1 = a0 + shape.sweep * M_PI / 180;
        StrokePoint end{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        ASSERT_GE(stroke.size(), 2u) << "stroke " << s;
        EXPECT_LE(distance(stroke.front(), start), tolerance) << "arc " << s << " start";
        EXPECT_LE(distance(stroke.back(), end), tolerance) << "arc " << s << " end";
        double turned = 0;
        for (std::size_t i = 0; i < stroke.size(); ++i) {
            EXPECT_NEAR(distance(stroke[i], c), r, tolerance) << "arc " << s << " vertex " << i;
            if (i == 0) continue;
            double step = std::atan2(stroke[i].y - c.y, stroke[i].x - c.x) -
                          std::atan2(stroke[i - 1].y - c.y, stroke[i - 1].x - c.x);
            while (step > M_PI) step -= 2 * M_PI;
            while (step < -M_PI) step += 2 * M_PI;
            // Vertices placed to the tolerance may widen a chord by twice its angle seen from the centre.
            double widening = 2 * std::atan(tolerance / r) * 180 / M_PI;
            EXPECT_LE(std::fabs(step) * 180 / M_PI, chord_angle + widening) << "arc " << s << " chord " << i;
            turned += step;
        }
        EXPECT_NEAR(turned * 180 / M_PI, shape.sweep, 0.5) << "arc " << s;
    }
}

// The translation that best lays the polylines of the strokes onto those of the shapes.
inline StrokePoint alignment(const std::vector<Stroke>& strokes, const std::vector<Shape>& shapes) {
    double dx = 0, dy = 0;
    int n = 0;
    for (std::size_t s = 0; s < shapes.size() && s < strokes.size(); ++s) {
        if (shapes[s].arc || strokes[s].size() != shapes[s].points.size()) continue;
        for (std::size_t i = 0; i < strokes[s].size(); ++i) {
            dx += shapes[s].points[i].x - strokes[s][i].x;
            dy += shapes[s].points[i].y - strokes[s][i].y;
            ++n;
        }
    }
    return n ? StrokePoint{dx / n, dy / n} : StrokePoint{};
}

// The HP-GL drawing of the round trips: a triangle, a circle and a quarter arc with pen 1,
// a line with pen 2, all well inside an A3 sheet.
inline const char* round_trip_hpgl() {
    return "IN;SP1;PU1000,1000;PD3000,1000,3000,2000,1000,1000;PU4000,4000;CI400;"
           "PU2000,3000;PD;AA2000,2500,90;PU;SP2;PU5000,1000;PD6000,1500;PU;SP0;";
}

inline std::vector<Shape> round_trip_shapes() {
    auto p = [](double x, double y) { return StrokePoint{x * hp_unit, y * hp_unit}; };
    Shape triangle = polyline_shape({p(1000, 1000), p(3000, 1000), p(3000, 2000), p(1000, 1000)});
    Shape circle = arc_shape(p(4400, 4000), p(4000, 4000), -360);  // a circle turns clockwise
    Shape quarter = arc_shape(p(2000, 3000), p(2000, 2500), 90);
    Shape line = polyline_shape({p(5000, 1000), p(6000, 1500)});
    return {triangle, circle, quarter, line};
}

}  // namespace round_trip
