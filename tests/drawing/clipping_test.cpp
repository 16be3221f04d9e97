#include "drawing/clipping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_support.h"

namespace {

using namespace drawing_test;

using Calls = std::vector<std::string>;

class Clipping : public ::testing::Test {
protected:
    void SetUp() override {
        reset_drawing_state();
        install_recording_driver();
        window(0, 0, 100, 100);
    }
    static void window(int32_t xl, int32_t yb, int32_t xr, int32_t yt) {
        placement.output_window = OutputWindow{xl, yb, xr, yt};
    }
    // Draws a path as the output pass does: pen to its start, every segment clipped, pen up.
    static Calls stroke(const Point& start, const std::vector<SegmentRecord>& records) {
        EXPECT_EQ(start_stroke(start), 1);
        emission.current_point = start;
        for (const SegmentRecord& record : records) {
            emission.segment_being_built = record;
            output_pass_state.segment_state = record.kind;
            EXPECT_EQ(clip_segment(record), 1);
            emission.current_point = record.end;
        }
        EXPECT_EQ(end_stroke(), 1);
        return recording.calls;
    }
};

TEST_F(Clipping, OutcodesCountTheBorderAsInside) {
    struct Case {
        Point p;
        int code;
    };
    const Case cases[] = {{{0, 0}, 0},   {{100, 100}, 0}, {{50, 50}, 0},   {{-1, 50}, 1},
                          {{101, 50}, 2}, {{50, -1}, 4},   {{50, 101}, 8},  {{-1, 101}, 9},
                          {{101, -1}, 6}};
    for (const Case& c : cases) EXPECT_EQ(outcode(c.p), c.code) << c.p.x << "," << c.p.y;
}

TEST_F(Clipping, SegmentInsideIsDrawnAsItIs) {
    EXPECT_EQ(stroke({10, 10}, {line_to(50, 50)}), (Calls{"down 10,10", "draw 1 50,50", "up"}));
}

TEST_F(Clipping, LeavingAndComingBackLiftsAndLowersAtTheCrossings) {
    EXPECT_EQ(stroke({50, 50}, {line_to(150, 50), line_to(50, 60)}),
              (Calls{"down 50,50", "draw 1 100,50", "up", "down 100,55", "draw 1 50,60", "up"}));
}

TEST_F(Clipping, SegmentsWhollyOutsideGiveNothing) {
    EXPECT_EQ(stroke({-50, -50}, {line_to(-10, 200), line_to(200, 200)}), Calls{});
}

TEST_F(Clipping, LineThroughACornerFromOutsideToOutsideDrawsNothing) {
    EXPECT_EQ(stroke({-10, 90}, {line_to(10, 110)}), Calls{});
}

TEST_F(Clipping, LineFromOutsideToOutsideAlongABorderOrThroughTwoCornersIsDrawnInside) {
    struct Case {
        Point from;
        Point to;
        Calls calls;
    };
    const Case cases[] = {
        {{-10, 0}, {110, 0}, {"down 0,0", "draw 1 100,0", "up"}},
        {{110, 100}, {-10, 100}, {"down 100,100", "draw 1 0,100", "up"}},
        {{0, -20}, {0, 120}, {"down 0,0", "draw 1 0,100", "up"}},
        {{0, 120}, {0, -20}, {"down 0,100", "draw 1 0,0", "up"}},
        {{-10, -10}, {110, 110}, {"down 0,0", "draw 1 100,100", "up"}},
        {{-10, 110}, {110, -10}, {"down 0,100", "draw 1 100,0", "up"}},
    };
    for (const Case& c : cases) {
        recording = Recording{};
        EXPECT_EQ(stroke(c.from, {line_to(c.to.x, c.to.y)}), c.calls) << c.from.x << "," << c.from.y;
    }
}

TEST_F(Clipping, VerticalLineCrossesAtItsOwnX) {
    // Drawn from the exit to the entry: the crossings are not ordered along the line.
    EXPECT_EQ(stroke({50, -20}, {line_to(50, 120)}), (Calls{"down 50,100", "draw 1 50,0", "up"}));
}

TEST_F(Clipping, PathArrivingExactlyOnTheBorderGoesOnDrawing) {
    // No crossing lies strictly inside the border, yet the pen must be down for what follows.
    EXPECT_EQ(stroke({-10, 50}, {line_to(0, 50), line_to(50, 50)}),
              (Calls{"down 0,50", "draw 1 50,50", "up"}));
}

TEST_F(Clipping, EnteringOrLeavingThroughACornerKeepsTheVisiblePiece) {
    EXPECT_EQ(stroke({-10, 110}, {line_to(10, 90)}), (Calls{"down 0,100", "draw 1 10,90", "up"}));
    recording = Recording{};
    EXPECT_EQ(stroke({90, 90}, {line_to(110, 110), line_to(90, 90)}),
              (Calls{"down 90,90", "draw 1 100,100", "up", "down 100,100", "draw 1 90,90", "up"}));
}

TEST_F(Clipping, FullCirclePartlyOutsideIsCutAtItsCrossings) {
    window(-5, -20, 20, 20);
    EXPECT_EQ(stroke({10, 0}, {arc_to(segment_clockwise, 10, 0, 0, 0)}),
              (Calls{"down 10,0", "draw 2 -5,-8 c 0,0", "up", "down -5,8", "draw 2 10,0 c 0,0", "up"}));
}

TEST_F(Clipping, FullCircleStartingElsewhereIsCutInTheOrderOfItsTurn) {
    // A placed circle need not start at angle 0 (a rotated plot starts it at the top); the
    // crossings follow the circle from its start, so no piece outside the window is drawn.
    window(-5, -20, 5, 20);
    EXPECT_EQ(stroke({0, 10}, {arc_to(segment_clockwise, 0, 10, 0, 0)}),
              (Calls{"down 0,10", "draw 2 5,8 c 0,0", "up", "down 5,-8", "draw 2 -5,-8 c 0,0", "up",
                     "down -5,8", "draw 2 0,10 c 0,0", "up"}));
}

TEST_F(Clipping, ArcEndsOnTheBorderAreNoCrossings) {
    EXPECT_EQ(stroke({50, 0}, {arc_to(segment_counter_clockwise, 0, 50, 0, 0)}),
              (Calls{"down 50,0", "draw 3 0,50 c 0,0", "up"}));
}

TEST_F(Clipping, ArcWhoseCircleIsOutsideGivesNothing) {
    EXPECT_EQ(stroke({200, 0}, {arc_to(segment_counter_clockwise, 150, 50, 150, 0)}), Calls{});
}

TEST_F(Clipping, ArcLeavingTheWindowIsDrawnToItsCrossing) {
    // A half circle over the top edge: centre (50, 90), radius 20, counter-clockwise.
    EXPECT_EQ(stroke({70, 90}, {arc_to(segment_counter_clockwise, 30, 90, 50, 90)}),
              (Calls{"down 70,90", "draw 3 67,100 c 50,90", "up", "down 33,100",
                     "draw 3 30,90 c 50,90", "up"}));
}

TEST_F(Clipping, ArcStartingOnTheBorderAndTurningAwayIsCutWhereItComesBack) {
    // Clockwise from (100, 0) the circle leaves at once and comes back through the corner
    // (0, 100): only the quarter in the window is drawn, never the three outside it.
    EXPECT_EQ(stroke({100, 0}, {arc_to(segment_clockwise, 100, 0, 0, 0)}),
              (Calls{"down 100,0", "up", "down 0,100", "draw 2 100,0 c 0,0", "up"}));
    // The other way round: drawn from its start to the corner; back on the border at its
    // end, the pen goes down there for whatever follows.
    recording = Recording{};
    EXPECT_EQ(stroke({100, 0}, {arc_to(segment_counter_clockwise, 100, 0, 0, 0)}),
              (Calls{"down 100,0", "draw 3 0,100 c 0,0", "up", "down 100,0", "up"}));
}

TEST_F(Clipping, ArcEndingOnTheBorderFromOutsideLeavesThePenThere) {
    // From (-20, 50) counter-clockwise about (30, 50) to (80, 50) and on to the border at the
    // bottom: what lies outside is not drawn, the pen goes down at the end on the border.
    window(0, 50, 100, 100);
    EXPECT_EQ(stroke({-20, 50}, {arc_to(segment_counter_clockwise, 80, 50, 30, 50), line_to(90, 60)}),
              (Calls{"down 80,50", "draw 1 90,60", "up"}));
}

TEST_F(Clipping, LargeArcLeavingCloseToItsEndIsCutAtTheBorder) {
    // Radius 1 m, a turn of 1e-4 radians: the crossing lies 50 um before the end, which a
    // fixed angle tolerance would take for the end itself and draw the arc past the border.
    EXPECT_EQ(stroke({50, 50}, {arc_to(segment_counter_clockwise, 50, 150, -999950, 50)}),
              (Calls{"down 50,50", "draw 3 49,100 c -999950,50", "up"}));
}

TEST_F(Clipping, TinyArcJustOutsideTheBorderIsNotDrawn) {
    // A half circle of radius 1 outside the right border, starting on it: truncated to whole
    // micrometres its middle would fall back onto the border.
    EXPECT_EQ(stroke({100, 50}, {arc_to(segment_counter_clockwise, 102, 50, 101, 50)}),
              (Calls{"down 100,50", "up"}));
}

TEST_F(Clipping, DriverFailureStopsTheSegment) {
    recording.fail_at = 1;  // the draw to the crossing
    EXPECT_EQ(start_stroke({50, 50}), 1);
    emission.current_point = Point{50, 50};
    EXPECT_EQ(clip_segment(line_to(150, 50)), 0);
    EXPECT_EQ(recording.calls, (Calls{"down 50,50", "draw 1 100,50"}));
}

}  // namespace
