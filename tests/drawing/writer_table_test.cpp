// Every writable row of the driver table, in each coordinate mode it offers, to one file and
// to one file per pen, on the small drawings that break writers. The real program converts
// an HP-GL drawing as it lies in the input; each output is read back through its own format's
// reader and must draw the drawing's strokes, pen by pen, to within a device unit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run/driver_table.h"
#include "support/line_answers.h"
#include "support/memory_input.h"
#include "support/pen_files.h"
#include "support/round_trip.h"
#include "support/run_globals.h"

namespace {

using namespace round_trip;

struct Row {
    const char* name;
    int format;
    int coordinates;  // 0 Absolute, 1 Incremental
    int units;        // 2 HP, 3 full step, 4 half step, 5 0.1 mm
    double unit;      // micrometres per device step
    const char* one_file;
};

// AP offers incremental coordinates only.
const Row rows[] = {
    {"HP 74xx absolute", format_hp74xx, 0, 2, hp_unit, "OUT.HPN"},
    {"HP 74xx incremental", format_hp74xx, 1, 2, hp_unit, "OUT.HPN"},
    {"HP 75xx absolute", format_hp75xx, 0, 2, hp_unit, "OUT.HPN"},
    {"HP 75xx incremental", format_hp75xx, 1, 2, hp_unit, "OUT.HPN"},
    {"AP-7252A full steps", format_ap7252a, 1, 3, 50, "OUT.P00"},
    {"AP-7251 half steps", format_ap7251, 1, 4, 25, "OUT.P00"},
    {"CIL-5000 absolute", format_cil5000, 0, 5, 100, "OUT.P00"},
    {"CIL-5000 incremental", format_cil5000, 1, 5, 100, "OUT.P00"},
};
const Row& hp75xx_absolute = rows[2];

using PenStrokes = std::map<int, std::vector<Stroke>>;
using PenShapes = std::map<int, std::vector<Shape>>;

struct Drawing {
    const char* name;
    const char* hpgl;
    PenShapes pens;      // none: the run is refused
    bool label = false;  // drawn by the stroke font: the shapes are those HP 75xx draws
};

void PrintTo(const Drawing& drawing, std::ostream* out) { *out << drawing.name; }

StrokePoint plotter(double x, double y) { return {x * hp_unit, y * hp_unit}; }

// All well inside the plot window given below, on every sheet.
const Drawing drawings[] = {
    {"EmptyDrawing", "IN;SP1;PU2000,2000;SP0;", {}},
    {"OnePoint", "IN;SP1;PU2000,2000;PD;PU;SP0;", {{1, {polyline_shape({plotter(2000, 2000)})}}}},
    {"OneLine", "IN;SP1;PU2000,2000;PD4000,2000;PU;SP0;",
     {{1, {polyline_shape({plotter(2000, 2000), plotter(4000, 2000)})}}}},
    {"TwoPens", "IN;SP1;PU2000,2000;PD4000,2000,4000,3000;PU;SP2;PU1800,1800;PD2500,2600;PU;SP0;",
     {{1, {polyline_shape({plotter(2000, 2000), plotter(4000, 2000), plotter(4000, 3000)})}},
      {2, {polyline_shape({plotter(1800, 1800), plotter(2500, 2600)})}}}},
    {"Label", "IN;SP1;PU2000,2000;LBHI\x03;SP0;", {}, true},
    // Its whole circle's square counts in the extents, and lies in the window too.
    {"Arc", "IN;SP1;PU3500,2500;PD;AA2500,2500,90;PU;SP0;",
     {{1, {arc_shape(plotter(3500, 2500), plotter(2500, 2500), 90)}}}},
    // The input window cuts the circle in half: the left half is drawn, clockwise from the
    // bottom.
    {"ClippedCircle", "IN;IW1700,1700,4000,3200;SP1;PU4000,2400;CI600;SP0;",
     {{1, {arc_shape(plotter(4000, 1800), plotter(4000, 2400), -180)}}}},
};

std::vector<std::string> conversion_arguments(const Row& row, bool pen_files) {
    FormatSetup setup{format_hp75xx, row.format, row.coordinates, row.units, pen_files ? 0 : 1};
    write_file("RUN.CFG", configuration_text(setup));
    write_file("RUN.PEN", round_trip::pen_table_bytes(format_hp75xx, row.format));
    return {"DRAW.HP", "OUT", "-W", "A", "30", "30", "400", "280", "-O", "N", "-C", "RUN.CFG", "-P", "RUN.PEN"};
}

std::set<std::string> output_files() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("OUT.", 0) == 0) names.insert(entry.path().filename().string());
    return names;
}

// The chords of an arc from `from` around the record's centre to its end, the way the record
// turns, none wider than its chord angle; the end is left out.
void add_arc_points(Stroke& stroke, const Point& from, const SegmentRecord& record) {
    double cx = record.centre.x, cy = record.centre.y;
    double radius = std::hypot(from.x - cx, from.y - cy);
    double start = std::atan2(from.y - cy, from.x - cx);
    double sweep = std::atan2(record.end.y - cy, record.end.x - cx) - start;
    bool clockwise = record.kind == segment_clockwise;
    while (clockwise ? sweep >= 0 : sweep <= 0) sweep += clockwise ? -2 * M_PI : 2 * M_PI;
    double chord = (record.chord_angle > 0 ? record.chord_angle : 5) * M_PI / 180;
    int steps = static_cast<int>(std::ceil(std::fabs(sweep) / chord - 1e-9));
    for (int i = 1; i < steps; ++i) {
        double angle = start + sweep * i / steps;
        stroke.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
}

StrokePoint stroke_point(const Point& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// The strokes of each pen as the format's own reader reads the bytes, in micrometres.
PenStrokes read_back(int16_t format, const std::string& bytes) {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".$WF") std::filesystem::remove(entry.path());
    reset_run_state(format, format_hp75xx);
    PenStrokes strokes;
    {
        LineAnswers lines;
        MemoryInput input(bytes);
        EXPECT_EQ(format_drivers[format].read_input(), 1) << lines.output();
    }
    for (int16_t pen = 1; pen <= 24; ++pen) {
        if (emission.pen_element_counts[pen] == 0) continue;
        for (const ReadElement& read : pen_elements(pen)) {
            EXPECT_NE(read.element.kind, element_label) << "pen " << pen;
            Stroke stroke{stroke_point(read.element.start)};
            Point at = read.element.start;
            for (const SegmentRecord& record : read.segments) {
                if (record.kind != segment_line) add_arc_points(stroke, at, record);
                stroke.push_back(stroke_point(record.end));
                at = record.end;
            }
            strokes[pen].push_back(stroke);
        }
    }
    return strokes;
}

// The strokes of each pen the program writes for the row, one file or one file per pen (each
// file draws with the first pen of its plotter).
PenStrokes converted(const Row& row, bool pen_files, const std::set<int>& pens) {
    RunResult run = run_dravinox(conversion_arguments(row, pen_files));
    EXPECT_EQ(run.status, 0) << run.out;
    if (!pen_files) {
        EXPECT_EQ(output_files(), std::set<std::string>{row.one_file});
        return read_back(static_cast<int16_t>(row.format), read_file(row.one_file));
    }
    std::set<std::string> names;
    for (int pen : pens) names.insert((pen < 10 ? "OUT.P0" : "OUT.P") + std::to_string(pen));
    EXPECT_EQ(output_files(), names);
    PenStrokes strokes;
    for (int pen : pens) {
        std::string name = (pen < 10 ? "OUT.P0" : "OUT.P") + std::to_string(pen);
        PenStrokes file = read_back(static_cast<int16_t>(row.format), read_file(name));
        for (const auto& [file_pen, file_strokes] : file) {
            EXPECT_EQ(file_pen, 1) << name;
            strokes[pen].insert(strokes[pen].end(), file_strokes.begin(), file_strokes.end());
        }
    }
    return strokes;
}

void expect_pens_match(const PenStrokes& strokes, const PenShapes& shapes, double tolerance) {
    std::set<int> drawn, expected;
    for (const auto& entry : strokes) drawn.insert(entry.first);
    for (const auto& entry : shapes) expected.insert(entry.first);
    EXPECT_EQ(drawn, expected);
    for (const auto& [pen, pen_shapes] : shapes) {
        SCOPED_TRACE("pen " + std::to_string(pen));
        auto found = strokes.find(pen);
        if (found != strokes.end()) expect_strokes_match(found->second, pen_shapes, tolerance, StrokePoint{});
    }
}

class WriterTable : public ::testing::TestWithParam<Drawing> {};

TEST_P(WriterTable, EveryRowDrawsTheDrawing) {
    const Drawing& drawing = GetParam();
    PenShapes shapes = drawing.pens;
    if (drawing.label) {
        // The label's strokes as HP 75xx draws them in absolute coordinates.
        TempDirectory directory;
        write_file("DRAW.HP", drawing.hpgl);
        for (const auto& [pen, strokes] : converted(hp75xx_absolute, false, {1})) shapes[pen] = as_shapes(strokes);
        ASSERT_EQ(shapes.size(), 1u);
        ASSERT_GE(shapes[1].size(), 3u);  // H and I
    }
    std::set<int> pens;
    for (const auto& entry : shapes) pens.insert(entry.first);
    for (const Row& row : rows) {
        for (bool pen_files : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (pen_files ? ", one file per pen" : ", one file"));
            TempDirectory directory;
            write_file("DRAW.HP", drawing.hpgl);
            if (pens.empty()) {
                // Nothing drawn: the run is refused and writes no file.
                RunResult run = run_dravinox(conversion_arguments(row, pen_files));
                EXPECT_EQ(run.status, 1) << run.out;
                EXPECT_NE(run.out.find("DRAW.HP: No graphics element"), std::string::npos) << run.out;
                EXPECT_EQ(output_files(), std::set<std::string>{});
                continue;
            }
            // A micrometre or two more: micrometres of the input are truncated, device
            // steps are rounded.
            expect_pens_match(converted(row, pen_files, pens), shapes, row.unit + 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SmallDrawings, WriterTable, ::testing::ValuesIn(drawings),
                         [](const ::testing::TestParamInfo<Drawing>& info) { return std::string(info.param.name); });

}  // namespace
