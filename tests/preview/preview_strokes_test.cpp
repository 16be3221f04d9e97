// A preview draws what the plot file makes the plotter draw: the same strokes, pen by pen and
// in the same order, for a drawing with arcs, circles, labels, two pens, a clip, a mirror and a
// quarter turn; and its layers say what they are.
#include <gtest/gtest.h>

#include <string>

#include "preview/preview_support.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using namespace preview_test;

// The input window cuts the first line at both ends and the last circle at its corner.
const char* const drawing =
    "IN;IW0,0,7000,4800;SP1;"
    "PU-600,600;PD7600,600;PU;"
    "PA800,1200;PD;PA2400,1200,2400,2600;PU;"
    "PA3400,2400;CI900;"
    "PA400,3400;PD;AA1200,3400,-135;PU;"
    "PA6600,4400;CI700,10;"
    "SP2;PA200,200;PD;PA6800,200,6800,4600,200,4600;PU;"
    "PA4200,800;LBAB12\x03;"
    "DI0,1;PA6300,1500;LBUP\x03;DI;"
    "PA5000,3000;PD;AA5000,3500,90,3;PU;"
    // Arcs of the same sweep and chords from other start angles, and circles of one chord
    // angle and other radii: each is drawn from its own angles.
    "PA1000,2000;PD;AA1500,2000,90;PU;PA3000,3000;PD;AA3000,3600,90;PU;PA3500,1200;PD;AA3000,1200,-90;PU;"
    "PA1500,4000;CI300;PA2500,4000;CI450;"
    "SP1;PA3000,4000;PD;PU;SP0;";

const std::vector<std::string> placement = {"-O", "R", "-I", "-W", "C", "30", "10", "280", "190"};

std::vector<std::string> arguments(bool preview) {
    std::vector<std::string> list = {"DRAW.HP", "OUT"};
    list.insert(list.end(), placement.begin(), placement.end());
    if (preview) list.push_back("-G");
    return list;
}

void write_setup(int output_format) {
    write_file("DRAVINOX.CFG", preview_configuration(0, output_format, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(output_format, {{1, {1, 700, 40}}, {2, {2, 0, 0}}}));
    write_file("DRAW.HP", drawing);
}

std::size_t point_count(const PenStrokes& strokes) {
    std::size_t count = 0;
    for (const auto& [pen, list] : strokes)
        for (const Stroke& stroke : list) count += stroke.size();
    return count;
}

class PreviewStrokes : public ::testing::TestWithParam<int> {};

TEST_P(PreviewStrokes, AreThoseOfThePlotFilePenByPen) {
    TempDirectory directory;
    int format = GetParam();
    write_setup(format);
    RunResult plot = run_dravinox(arguments(false));
    ASSERT_EQ(plot.status, 0) << plot.out;
    std::string plot_file = read_file("OUT.HPN");
    RunResult preview = run_dravinox(arguments(true));
    ASSERT_EQ(preview.status, 0) << preview.out;
    EXPECT_EQ(read_file("OUT.HPN"), plot_file) << "a preview leaves the plot file alone";

    HpglPlotter plotter(plot_file);
    EXPECT_EQ(plotter.unknown(), "");
    SvgPreview svg = read_svg_preview("OUT.SVG");
    ASSERT_TRUE(svg.parsed) << svg.error;
    PenStrokes expected = plotter.strokes();
    ASSERT_EQ(expected.size(), 2u);
    // Lines, the arcs' chords, the label's strokes and a point: a drawing worth comparing.
    EXPECT_GT(expected[1].size(), 4u);
    EXPECT_GT(expected[2].size(), 10u);
    EXPECT_GT(point_count(expected), 200u);
    EXPECT_EQ(stroke_difference(expected, svg.pen_strokes(), plotter_unit), "");
}

INSTANTIATE_TEST_SUITE_P(HpglFormats, PreviewStrokes, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Hp74xx" : "Hp75xx"; });

TEST(PreviewFile, LayersForThePensTheirWidthsAndColoursAndTheTravel) {
    TempDirectory directory;
    write_setup(2);
    RunResult preview = run_dravinox(arguments(true));
    ASSERT_EQ(preview.status, 0) << preview.out;
    SvgPreview svg = read_svg_preview("OUT.SVG");
    ASSERT_TRUE(svg.parsed) << svg.error;

    struct Case {
        const char* id;
        const char* label;
        const char* colour;
        const char* width;
    };
    for (const Case& c : {Case{"pen1", "Pen 1", "#000000", "0.7"}, Case{"pen2", "Pen 2", "#d62728", "0.3"}}) {
        const SvgLayer* layer = svg.layer(c.id);
        ASSERT_NE(layer, nullptr) << c.id;
        EXPECT_EQ(layer->groupmode, "layer");
        EXPECT_EQ(layer->label, c.label);
        EXPECT_EQ(layer->stroke, c.colour);
        EXPECT_EQ(layer->stroke_width, c.width) << "from the pen table, 0.3 mm where it gives none";
        EXPECT_EQ(layer->attributes.at("stroke-linecap"), "round");
        EXPECT_EQ(layer->attributes.at("stroke-linejoin"), "round");
        // y upwards as on the plotter: the layer turns the plotter's axes over for the viewer.
        EXPECT_EQ(layer->transform, "scale(1,-1)");
    }
    const SvgLayer* travel = svg.layer("travel");
    ASSERT_NE(travel, nullptr);
    EXPECT_EQ(travel->groupmode, "layer");
    EXPECT_EQ(travel->label, "Pen-up travel");
    EXPECT_FALSE(travel->attributes.at("stroke-dasharray").empty());
    EXPECT_FALSE(travel->strokes.empty());
    // Every travel ends where a stroke of the pens begins.
    PenStrokes strokes = svg.pen_strokes();
    for (const Stroke& move : travel->strokes) {
        ASSERT_EQ(move.size(), 2u);
        bool found = false;
        for (const auto& [pen, list] : strokes)
            for (const Stroke& stroke : list) found = found || distance(stroke.front(), move.back()) < 1.5;
        EXPECT_TRUE(found) << "travel to " << move.back().x << "," << move.back().y;
    }

    // Real size: millimetres in the viewBox, the sheet A4 on the plotter's axes.
    EXPECT_NE(svg.width.find("mm"), std::string::npos);
    const auto& rectangles = svg.rectangles["sheet"];
    ASSERT_EQ(rectangles.size(), 3u) << "canvas, sheet, window";
    bool sheet_found = false;
    for (const auto& r : rectangles)
        sheet_found = sheet_found || (r.at("fill") == "#ffffff" && r.at("width") == "297" && r.at("height") == "210");
    EXPECT_TRUE(sheet_found);

    // The window the plot file declares to the plotter is the dashed one.
    RunResult plot = run_dravinox(arguments(false));
    ASSERT_EQ(plot.status, 0) << plot.out;
    HpglPlotter plotter(read_file("OUT.HPN"));
    ASSERT_EQ(plotter.window().size(), 4u);
    bool window_found = false;
    for (const auto& r : rectangles) {
        if (r.count("stroke-dasharray") == 0) continue;
        window_found = true;
        EXPECT_NEAR(std::stod(r.at("x")) * 1000, plotter.window()[0] * plotter_unit, plotter_unit);
        EXPECT_NEAR(std::stod(r.at("y")) * 1000, plotter.window()[1] * plotter_unit, plotter_unit);
        EXPECT_NEAR((std::stod(r.at("x")) + std::stod(r.at("width"))) * 1000, plotter.window()[2] * plotter_unit,
                    plotter_unit);
        EXPECT_NEAR((std::stod(r.at("y")) + std::stod(r.at("height"))) * 1000, plotter.window()[3] * plotter_unit,
                    plotter_unit);
    }
    EXPECT_TRUE(window_found);
}

}  // namespace

namespace {

// A drawing of many short strokes has more pen-up travel than the preview keeps in memory:
// the travel layer still holds every move, in order, and the work file it waited in is gone.
TEST(PreviewFile, TravelOfManyStrokesIsCompleteAndInOrder) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0, 1));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}}));
    std::string text = "IN;SP1;";
    const int strokes = 150000;
    for (int64_t i = 0; i < strokes; ++i) {
        int64_t x = i * 7919 % 9000 - 4500, y = i * 104729 % 6000 - 3000;
        text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 40) + "," +
                std::to_string(y + 30) + ";";
    }
    write_file("MANY.HP", text + "PU;SP0;");
    RunResult result = run_dravinox({"MANY.HP", "-G"});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_FALSE(file_exists("$TRAVEL.$WF"));
    SvgPreview svg = read_svg_preview("MANY.SVG");
    ASSERT_TRUE(svg.parsed) << svg.error;
    PenStrokes pens = svg.pen_strokes();
    const std::vector<Stroke>& drawn = pens[1];
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(strokes));
    const SvgLayer* travel = svg.layer("travel");
    ASSERT_NE(travel, nullptr);
    ASSERT_EQ(travel->strokes.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_LT(distance(travel->strokes[i].back(), drawn[i].front()), 1.0) << "move " << i;
        if (i > 0) {
            ASSERT_LT(distance(travel->strokes[i].front(), drawn[i - 1].back()), 1.0) << "move " << i;
        }
    }
}

}  // namespace
