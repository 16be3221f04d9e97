/*
 * Checks how place_drawing settles scale, orientation and output window from the plotter's area
 * and the drawing's extents, and how place_point then moves single points. The order matters:
 * area, extents and settings are put into globals first, place_drawing may change the settings and
 * ask questions, and place_point relies on what it leaves behind. Most expected numbers follow
 * from the sizes given in the test.
 */
#include "drawing/placement.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing_support.h"

namespace {

using namespace drawing_test;

const char* const centred_question = "Output window intersects hardclip limits. Plot will be centered.";
const char* const orientation_question = "Orientation changed to support defined scale factor";

class Placement : public ::testing::Test {
protected:
    void SetUp() override { reset_drawing_state(); }

    static void area(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // The last two values are the width and height, which have to agree with the corners.
        hard_clip = HardClipArea{x0, y0, x1, y1, x1 - x0, y1 - y0};
    }
    // Extents as the reading step leaves them, and the drawing's size.
    static void drawing(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
        emission.extents = Extents{xmin, ymin, xmax, ymax};
        run_counts.drawing_width = xmax - xmin;
        run_counts.drawing_height = ymax - ymin;
    }
    static void settings(int16_t mode, double scale, int16_t orientation, int16_t mirror = 0) {
        // The record takes its values in another order than this helper: scale, orientation,
        // mirror, mode. The unit_scale flag is set along with the scale, so the two start out in
        // agreement.
        run_settings = RunSettings{scale, orientation, mirror, mode};
        placement.unit_scale = scale == 1.0;
    }
    static Point placed(int32_t x, int32_t y) {
        // place_point changes its argument in place, so the helper works on a copy and returns it.
        Point p{x, y};
        place_point(p);
        return p;
    }
    static const OutputWindow& window() { return placement.output_window; }
};

TEST_F(Placement, AsInTheInputFileInsideKeepsEveryPoint) {
    LineAnswers lines;
    area(0, 0, 297000, 210000);
    drawing(1000, 2000, 50000, 40000);
    // The scale 0.5 and the automatic orientation 2 are set so that they can be seen to be
    // overruled: this mode forces scale 1.0 and orientation 0.
    settings(window_as_input, 0.5, 2, 0);
    ASSERT_EQ(place_drawing(), 1);
    EXPECT_EQ(run_settings.scale_factor, 1.0);
    EXPECT_EQ(run_settings.orientation, 0);
    EXPECT_EQ(run_settings.window_mode, window_as_input);
    EXPECT_EQ(window().xl, 1000);
    EXPECT_EQ(window().yt, 40000);
    EXPECT_EQ(placed(3000, 4000), (Point{3000, 4000}));
    EXPECT_EQ(lines.output().find("Continue"), std::string::npos);
}

TEST_F(Placement, AsInTheInputFileUsesTheInputWindow) {
    LineAnswers lines;
    area(0, 0, 297000, 210000);
    drawing(1000, 1000, 9000, 9000);
    // The declared window is smaller than the extents of 1000 to 9000 and takes their place as the
    // output window.
    emission.input_window = InputWindow{true, Point{2000, 3000}, Point{8000, 7000}};
    settings(window_as_input, 1.0, 0);
    ASSERT_EQ(place_drawing(), 1);
    EXPECT_EQ(window().xl, 2000);
    EXPECT_EQ(window().yb, 3000);
    EXPECT_EQ(window().xr, 8000);
    EXPECT_EQ(window().yt, 7000);

    // Every reading starts without one: a window an earlier HP-GL reading declared means
    // nothing to the next drawing, whatever its language.
    reset_emission_for_run();
    // The extents belong to the emission state that was just reset, so they have to be given
    // again.
    drawing(1000, 1000, 9000, 9000);
    ASSERT_EQ(place_drawing(), 1);
    EXPECT_EQ(window().xl, 1000);
    EXPECT_EQ(window().yt, 9000);
}

TEST_F(Placement, LargerDrawingIsCentredAtTheLargerScaleAfterBothQuestions) {
    LineAnswers lines("Y\nY\n");
    area(0, 0, 297000, 210000);
    // The drawing is 3000 units wider than the area. Upright, the largest scale is the smaller of
    // 297000/300000 and 210000/100000, which is 0.99; turned, it is the smaller of 297000/100000
    // and 210000/300000, which is 0.7. The larger one, upright, is taken.
    drawing(0, 0, 300000, 100000);
    settings(window_as_input, 1.0, 0);
    ASSERT_EQ(place_drawing(), 1);
    std::string out = lines.output();
    EXPECT_NE(out.find(centred_question), std::string::npos);
    EXPECT_NE(out.find("Available scale factors : 0.990 (Normal), 0.700 (Rotate)"), std::string::npos);
    EXPECT_EQ(run_settings.window_mode, window_centered);
    EXPECT_EQ(run_settings.orientation, 0);
    EXPECT_DOUBLE_EQ(run_settings.scale_factor, 0.99);
    EXPECT_EQ(window().xl, (297000 - placement.scaled_width) / 2);
    EXPECT_EQ(window().yb, (210000 - placement.scaled_height) / 2);
    EXPECT_EQ(window().xr - window().xl, placement.scaled_width);
    EXPECT_EQ(placement.scaled_height, 99000);
}

TEST_F(Placement, NoToAQuestionStopsWithTheSettingsChangedSoFar) {
    struct Case {
        const char* answers;
        int16_t mode_after;
    };
    // The mode changes as soon as the first question is answered yes, before the second is asked.
    // A no to the second therefore leaves the centred mode behind, with the scale still 1.0.
    const Case cases[] = {{"N\n", window_as_input}, {"Y\nN\n", window_centered}};
    for (const Case& c : cases) {
        SetUp();
        LineAnswers lines(c.answers);
        area(0, 0, 297000, 210000);
        drawing(0, 0, 300000, 100000);
        settings(window_as_input, 1.0, 0);
        EXPECT_EQ(place_drawing(), 0) << c.answers;
        EXPECT_EQ(run_settings.window_mode, c.mode_after) << c.answers;
        EXPECT_EQ(run_settings.scale_factor, 1.0) << c.answers;
    }
}

TEST_F(Placement, AutomaticOrientationRotatesAWideDrawingOnATallArea) {
    LineAnswers lines;
    area(0, 0, 100000, 200000);
    drawing(0, 0, 200000, 100000);
    // Scale 0.5 fits both ways, so the largest possible scales decide: 0.5 upright against 1.0
    // turned. Turned and scaled, the drawing measures 50000 by 100000, and centring leaves 25000
    // at each side and 50000 above and below.
    settings(window_centered, 0.5, 2);
    ASSERT_EQ(place_drawing(), 1);
    EXPECT_EQ(run_settings.orientation, 1);
    EXPECT_EQ(run_settings.scale_factor, 0.5);
    EXPECT_EQ(window().xl, 25000);
    EXPECT_EQ(window().yb, 50000);
    EXPECT_EQ(window().xr, 75000);
    EXPECT_EQ(window().yt, 150000);
    // A quarter turn counter-clockwise: the lower-left corner lands at the lower right.
    EXPECT_EQ(placed(0, 0), (Point{75000, 50000}));
    // After the turn, y counts leftwards from the right edge and x upwards from the bottom: 75000
    // - 100000 * 0.5 = 25000 and 50000 + 200000 * 0.5 = 150000.
    EXPECT_EQ(placed(200000, 100000), (Point{25000, 150000}));
    EXPECT_EQ(lines.output().find("Continue"), std::string::npos);
}

TEST_F(Placement, ScaleThatFitsOnlyRotatedAsksAndTurns) {
    struct Case {
        const char* answers;
        int result;
        int16_t orientation;
    };
    const Case cases[] = {{"Y\n", 1, 1}, {"N\n", 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        LineAnswers lines(c.answers);
        area(0, 0, 100000, 200000);
        drawing(0, 0, 80000, 40000);
        // Upright, scale 2.0 needs 160000 by 80000 and is too wide for the area; turned, it needs
        // 80000 by 160000 and fits. The scale asked for is kept and the orientation gives way, if
        // the operator agrees.
        settings(window_centered, 2.0, 0);
        EXPECT_EQ(place_drawing(), c.result) << c.answers;
        EXPECT_NE(lines.output().find(orientation_question), std::string::npos);
        EXPECT_EQ(run_settings.orientation, c.orientation) << c.answers;
        EXPECT_EQ(run_settings.scale_factor, 2.0);
        if (c.result == 1) {
            EXPECT_EQ(placement.scaled_width, 80000);
            EXPECT_EQ(placement.scaled_height, 160000);
        }
    }
}

TEST_F(Placement, AsPointedPutsTheLowerLeftCornerOnTheArea) {
    LineAnswers lines;
    area(1000, 2000, 297000, 210000);
    drawing(500, 600, 10500, 5600);
    settings(window_as_pointed, 1.0, 0);
    ASSERT_EQ(place_drawing(), 1);
    // The extents' corner 500,600 goes to the area's corner 1000,2000, so every point moves by 500
    // in x and 1400 in y.
    EXPECT_EQ(placed(500, 600), (Point{1000, 2000}));
    EXPECT_EQ(placed(10500, 5600), (Point{11000, 7000}));
    EXPECT_EQ(window().xr, 11000);
    EXPECT_EQ(window().yt, 7000);
}

TEST_F(Placement, ScaledPointsAreTruncatedTowardZero) {
    LineAnswers lines;
    area(0, 0, 297000, 210000);
    drawing(0, 0, 1000, 1000);
    settings(window_as_pointed, 0.3, 0);
    ASSERT_EQ(place_drawing(), 1);
    // 999 * 0.3 is 299.7 and 7 * 0.3 is 2.1. Rounding to the nearest would give 300 for the first,
    // so this pair tells the two apart.
    EXPECT_EQ(placed(999, 7), (Point{299, 2}));
}

TEST_F(Placement, MirrorIsAppliedAfterTheTurn) {
    LineAnswers lines;
    area(0, 0, 100000, 200000);
    drawing(0, 0, 200000, 100000);
    settings(window_centered, 0.5, 2, 1);
    ASSERT_EQ(place_drawing(), 1);
    // The sum of the window's left and right edges, 25000 + 75000. A mirrored x is this sum less
    // x, which keeps the drawing inside the same window: the turned corner at 75000 lands at
    // 25000.
    EXPECT_EQ(placement.mirror_sum, 100000);
    EXPECT_EQ(placed(0, 0), (Point{25000, 50000}));
    EXPECT_EQ(placed(200000, 100000), (Point{75000, 150000}));
}

TEST_F(Placement, OnePointDrawingHasFiniteScales) {
    LineAnswers lines;
    area(0, 0, 297000, 210000);
    // A single point at 100,100 with its extents widened by one unit on each side. The width and
    // height of 2 keep the scale divisions away from zero.
    drawing(99, 99, 101, 101);
    settings(window_centered, 1.0, 2);
    ASSERT_EQ(place_drawing(), 1);
    EXPECT_EQ(run_settings.orientation, 1);  // equal largest scales: the rotated one wins
    EXPECT_EQ(placement.scaled_width, 2);
    // (297000 - 2) / 2 is 148499. The point lies one unit inside the extents and so lands at
    // 148500,105000, the middle of the area.
    EXPECT_EQ(window().xl, 148499);
    EXPECT_EQ(window().yb, 104999);
    EXPECT_EQ(placed(100, 100), (Point{148500, 105000}));
}

TEST_F(Placement, DrawingOutsideItsInputWindowStopsTheRun) {
    LineAnswers lines;
    area(0, 0, 297000, 210000);
    file_names = FileNames{};
    std::snprintf(file_names.input_file_name, sizeof file_names.input_file_name, "DRAW.HP");
    // Extents cut to an input window beside the drawing come out inverted.
    drawing(5000, 0, 3000, 1000);
    // The width comes out as 3000 - 5000 = -2000. The run has to stop here with a message naming
    // the input file, before a scale is worked out from a negative size.
    settings(window_centered, 1.0, 2);
    EXPECT_EQ(place_drawing(), 0);
    EXPECT_NE(lines.output().find("DRAW.HP: No graphics element"), std::string::npos);
}

}  // namespace
