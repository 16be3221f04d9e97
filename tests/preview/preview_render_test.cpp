// A real renderer (rsvg-convert) draws the preview as a viewer shows it: pen 1 dark on its
// strokes, pen 2 in its colour, the sheet white outside the output window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/processes.h"
#include "preview/preview_support.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#ifdef DRAVINOX_TESTS_READ_PNG
#include "preview/png_pixels.h"
#endif

namespace {

using namespace preview_test;

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};

ViewBox view_box_of(const SvgPreview& svg) {
    ViewBox box;
    std::sscanf(svg.view_box.c_str(), "%lf %lf %lf %lf", &box.x, &box.y, &box.width, &box.height);
    return box;
}

TEST(PreviewRender, PensInTheirColoursOnAWhiteSheet) {
#ifndef DRAVINOX_TESTS_READ_PNG
    GTEST_SKIP() << "built without zlib: PNG files are not read";
#else
    if (find_program("rsvg-convert").empty()) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 1000, 0}}, {2, {2, 1000, 0}}}));
    write_file("CROSS.HP", "IN;SP1;PA0,2000;PD;PA4000,2000;PU;SP2;PA2000,0;PD;PA2000,4000;PU;SP0;");
    RunResult result = run_dravinox({"CROSS.HP", "-W", "C", "30", "10", "280", "190", "-G"});
    ASSERT_EQ(result.status, 0) << result.out;
    SvgPreview svg = read_svg_preview("CROSS.SVG");
    ASSERT_TRUE(svg.parsed) << svg.error;

    // 10 pixels to the millimetre.
    const char* const convert[] = {"rsvg-convert", "-d", "254", "-p", "254", "-o", "CROSS.PNG", "CROSS.SVG", nullptr};
    ProgramResult rendered = run_program(convert, "RSVG.OUT");
    ASSERT_EQ(rendered.outcome, ProgramOutcome::ended) << rendered.error;
    ASSERT_EQ(rendered.exit_code, 0) << read_file("RSVG.OUT");
    PngPixels image(read_file("CROSS.PNG"));
    ASSERT_TRUE(image.ok()) << image.error();
    ViewBox box = view_box_of(svg);
    ASSERT_GT(box.width, 0);
    double scale = image.width() / box.width;
    EXPECT_NEAR(image.height() / box.height, scale, 0.01) << "real size on both axes";
    // A point of the plotter's axes (micrometres) as a pixel: the layers turn y over.
    auto pixel = [&](const PlotPoint& p) {
        return image.at(static_cast<int>((p.x / 1000 - box.x) * scale), static_cast<int>((-p.y / 1000 - box.y) * scale));
    };
    auto middle = [](const Stroke& s) { return PlotPoint{(s.front().x + s.back().x) / 2, (s.front().y + s.back().y) / 2}; };

    PenStrokes strokes = svg.pen_strokes();
    ASSERT_EQ(strokes[1].size(), 1u);
    ASSERT_EQ(strokes[2].size(), 1u);
    // Beside the crossing, where only one pen draws.
    Stroke first = strokes[1][0];
    PlotPoint on_pen_1{first.front().x + (first.back().x - first.front().x) / 4, first.front().y};
    Pixel dark = pixel(on_pen_1);
    EXPECT_LT(dark.red, 60);
    EXPECT_LT(dark.green, 60);
    EXPECT_LT(dark.blue, 60);
    EXPECT_EQ(dark.alpha, 255);
    Stroke second = strokes[2][0];
    PlotPoint on_pen_2{second.front().x, second.front().y + (second.back().y - second.front().y) / 4};
    Pixel red = pixel(on_pen_2);
    // #d62728
    EXPECT_NEAR(red.red, 0xd6, 24);
    EXPECT_NEAR(red.green, 0x27, 24);
    EXPECT_NEAR(red.blue, 0x28, 24);

    // The crossing is under pen 2, drawn after pen 1.
    Pixel crossing = pixel(middle(second));
    EXPECT_GT(crossing.red, 150);

    // Halfway between the sheet's left edge and the window's: white paper.
    const auto& rectangles = svg.rectangles["sheet"];
    ASSERT_EQ(rectangles.size(), 3u);
    double sheet_left = std::stod(rectangles[1].at("x")) * 1000;
    double window_left = std::stod(rectangles[2].at("x")) * 1000;
    double window_bottom = std::stod(rectangles[2].at("y")) * 1000;
    double window_height = std::stod(rectangles[2].at("height")) * 1000;
    ASSERT_GT(window_left - sheet_left, 20000);
    Pixel paper = pixel(PlotPoint{(sheet_left + window_left) / 2, window_bottom + window_height / 2});
    EXPECT_GT(paper.red, 245);
    EXPECT_GT(paper.green, 245);
    EXPECT_GT(paper.blue, 245);
    EXPECT_EQ(paper.alpha, 255);
#endif
}

}  // namespace
