// Labels in a preview are drawn as the output writes them: the strokes of the text vectorizer
// when the output draws text as strokes, and the plotter's own text (LB) at the size,
// direction and slant the writer sends otherwise, clipped where the plot file declares a
// window. Where both can be compared (placed as in the input, scale 1, not turned) they agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "preview/preview_support.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using namespace preview_test;

// The last label runs out of the input window at the top right.
const char* const labels =
    "IN;IW0,0,4000,3000;SP1;"
    "PA200,200;LBABC\x03;"
    "DI1,1;PA1500,1500;SI0.4,0.6;LBSLOPE\x03;DI;SI;"
    "PA600,2300;LBA\r\nB\x03;"
    "PA3600,2800;LBCUT\x03;SP0;";

PenStrokes preview_of(const std::string& drawing, int text_vectorizing, const std::vector<std::string>& options) {
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, text_vectorizing));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}}));
    write_file("TEXT.HP", drawing);
    std::vector<std::string> arguments = {"TEXT.HP", "-G"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    RunResult result = run_dravinox(arguments, "Y\nY\n");
    EXPECT_EQ(result.status, 0) << result.out;
    SvgPreview svg = read_svg_preview("TEXT.SVG");
    EXPECT_TRUE(svg.parsed) << svg.error;
    return svg.pen_strokes();
}

struct Extent {
    double left = 1e18, bottom = 1e18, right = -1e18, top = -1e18;
};

Extent extent_of(const std::vector<Stroke>& strokes) {
    Extent e;
    for (const Stroke& stroke : strokes)
        for (const PlotPoint& p : stroke) {
            e.left = std::min(e.left, p.x);
            e.right = std::max(e.right, p.x);
            e.bottom = std::min(e.bottom, p.y);
            e.top = std::max(e.top, p.y);
        }
    return e;
}

TEST(PreviewLabels, PlotterTextDrawsWhatTheVectorizerDrawsAsPlaced) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"-I"}}) {
        TempDirectory directory;
        PenStrokes vectorized = preview_of(labels, 0, options);
        PenStrokes plotter_text = preview_of(labels, 1, options);
        ASSERT_GT(vectorized[1].size(), 15u);
        EXPECT_EQ(stroke_difference(vectorized, plotter_text, plotter_unit), "")
            << (options.empty() ? "as placed" : "mirrored");
    }
}

TEST(PreviewLabels, PlotterTextIsClippedToTheWindowThePlotFileDeclares) {
    TempDirectory directory;
    PenStrokes text = preview_of(labels, 1, {});
    Extent e = extent_of(text[1]);
    // The window is the input's: 4000 by 3000 plotter units from the origin.
    EXPECT_LE(e.right, 4000 * plotter_unit + 1);
    EXPECT_LE(e.top, 3000 * plotter_unit + 1);
    EXPECT_GT(e.right, 3900 * plotter_unit) << "CUT reaches the window's edge";
}

// A quarter turn turns the drawing and the vectorized text with it; the plotter's own text
// keeps the direction it was read with, as LB draws it.
TEST(PreviewLabels, PlotterTextKeepsItsDirectionWhenTheDrawingIsTurned) {
    const std::string one_label = "IN;SP1;PA0,0;PD;PA4000,0;PU;PA500,500;LBABCDEFGH\x03;SP0;";
    const std::vector<std::string> turned = {"-W", "C", "30", "10", "280", "190", "-O", "R"};
    TempDirectory directory;
    auto label_extent = [](const PenStrokes& strokes) {
        std::vector<Stroke> glyphs(strokes.at(1).begin() + 1, strokes.at(1).end());  // after the line
        return extent_of(glyphs);
    };
    Extent vectorized = label_extent(preview_of(one_label, 0, turned));
    Extent plotter_text = label_extent(preview_of(one_label, 1, turned));
    EXPECT_GT(vectorized.top - vectorized.bottom, 2 * (vectorized.right - vectorized.left));
    EXPECT_GT(plotter_text.right - plotter_text.left, 2 * (plotter_text.top - plotter_text.bottom));
}

}  // namespace
