// Arc chords and line patterns, through a recording row of operations and through the
// CIL-5000 writer, whose statements show every piece in readable units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ap/ap_cil_support.h"
#include "drawing/vectorizers.h"

namespace {

using namespace drawing_test;
using namespace ap_cil_test;

std::vector<Point> chord_ends;

int record_chord(const SegmentRecord& record) {
    chord_ends.push_back(record.end);
    emission.current_point = record.end;
    return 1;
}

class VectorizerArcs : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_state(format_hp75xx, format_cil5000);
        install_recording_driver();
        chord_ends.clear();
    }
    void TearDown() override { output_driver_override = nullptr; }

    // The chords of an arc from start to end about the centre, turning as state says.
    std::vector<Point> chords(const Point& start, const Point& end, const Point& centre, uint8_t state,
                              uint8_t chord_angle = 5) {
        chord_ends.clear();
        emission.current_point = start;
        output_pass_state.segment_state = state;
        SegmentRecord record = arc_to(state, end.x, end.y, centre.x, centre.y);
        record.chord_angle = chord_angle;
        EXPECT_EQ(vectorize_arc(record, record_chord), 1);
        return chord_ends;
    }
};

TEST_F(VectorizerArcs, ChordCountsFollowTheDecimalConstants) {
    const int32_t r = 100000;
    struct Case {
        const char* name;
        Point start, end;
        uint8_t state;
        uint8_t chord_angle;
        std::size_t chords;
    };
    // A quarter from 0 to 1.570796 is 17.99999 steps of 5 degrees: 18 chords; from 1.570796 to
    // 3.1415926 it is 18.00000 steps: 19 chords.
    const Case cases[] = {
        {"first quarter counter-clockwise", {r, 0}, {0, r}, segment_counter_clockwise, 5, 18},
        {"second quarter counter-clockwise", {0, r}, {-r, 0}, segment_counter_clockwise, 5, 19},
        {"first quarter clockwise", {0, r}, {r, 0}, segment_clockwise, 5, 18},
        {"three quarters: 4.7123889 is 54.00000 steps", {r, 0}, {0, -r}, segment_counter_clockwise, 5, 55},
        {"chord angle 0 divides as 5 degrees", {r, 0}, {0, r}, segment_counter_clockwise, 0, 18},
        {"chord angle 45 on a quarter", {r, 0}, {0, r}, segment_counter_clockwise, 45, 2},
        {"chord angle above the sweep gives one chord", {r, 0}, {0, r}, segment_counter_clockwise, 120, 1},
        {"a full circle: 6.2831852 is 36.00000 steps of 10", {r, 0}, {r, 0}, segment_clockwise, 10, 37},
        {"a full circle in steps of 7 degrees", {r, 0}, {r, 0}, segment_counter_clockwise, 7, 52},
        // Ends that differ make an arc, never a circle, however small its sweep.
        {"a tiny arc is one chord", {r, 0}, {r, 5}, segment_counter_clockwise, 5, 1},
        {"a tiny arc across angle 0", {r, -5}, {r, 5}, segment_counter_clockwise, 5, 1},
        {"a tiny clockwise arc across angle 0", {r, 5}, {r, -5}, segment_clockwise, 5, 1},
    };
    for (const Case& c : cases) {
        std::vector<Point> ends = chords(c.start, c.end, Point{0, 0}, c.state, c.chord_angle);
        EXPECT_EQ(ends.size(), c.chords) << c.name;
        if (!ends.empty()) {
            EXPECT_EQ(ends.back(), c.end) << c.name;
        }
    }
}

TEST_F(VectorizerArcs, VerticesLieOnTheCircleAndTurnTheRightWay) {
    const Point centre{50000, -20000};
    const int32_t r = 30000;
    for (uint8_t state : {segment_clockwise, segment_counter_clockwise}) {
        std::vector<Point> ends = chords(Point{centre.x + r, centre.y}, Point{centre.x - r, centre.y}, centre, state);
        ASSERT_EQ(ends.size(), 37u);  // 3.1415926 is 36.00000 steps of 5 degrees
        for (const Point& p : ends) {
            double distance = std::hypot(p.x - centre.x, p.y - centre.y);
            EXPECT_NEAR(distance, r, 1.5);
            // A half circle from east to west passes north counter-clockwise, south clockwise.
            if (state == segment_counter_clockwise) {
                EXPECT_GE(p.y, centre.y - 1);
            } else {
                EXPECT_LE(p.y, centre.y + 1);
            }
        }
    }
}

TEST_F(VectorizerArcs, LineTypeZeroMarksEveryVertexWithThePen) {
    emission.current_point = Point{1000, 0};
    emission.pen_state = pen_is_down;
    output_pass_state.segment_state = segment_counter_clockwise;
    SegmentRecord record = arc_to(segment_counter_clockwise, 0, 1000, 0, 0);
    record.chord_angle = 45;
    record.line_type = 0;
    ASSERT_EQ(vectorize_arc(record, record_chord), 1);
    EXPECT_TRUE(chord_ends.empty());
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"up", "down 707,707", "up", "down 0,1000"}));
}

TEST_F(VectorizerArcs, AnArcCutRightAfterAnotherIsCutAsItself) {
    // The vertices of the arc before are kept for the same arc cut again: an arc that differs
    // from it in any one thing gets its own.
    struct Arc {
        const char* name;
        Point start, end, centre;
        uint8_t state;
        uint8_t chord_angle;
    };
    const Arc before = {"the same arc", {100000, 0}, {0, 100000}, {0, 0}, segment_counter_clockwise, 10};
    const Arc arcs[] = {
        before,
        {"another start", {99000, 14000}, {0, 100000}, {0, 0}, segment_counter_clockwise, 10},
        {"another end", {100000, 0}, {-100000, 0}, {0, 0}, segment_counter_clockwise, 10},
        {"another centre", {100000, 0}, {0, 100000}, {1000, 1000}, segment_counter_clockwise, 10},
        {"the other way", {100000, 0}, {0, 100000}, {0, 0}, segment_clockwise, 10},
        {"another chord angle", {100000, 0}, {0, 100000}, {0, 0}, segment_counter_clockwise, 20},
    };
    const Arc elsewhere = {"an arc elsewhere", {7000, 5000}, {5000, 7000}, {5000, 5000}, segment_clockwise, 45};
    auto cut = [&](const Arc& a) { return chords(a.start, a.end, a.centre, a.state, a.chord_angle); };
    for (const Arc& a : arcs) {
        cut(elsewhere);
        std::vector<Point> alone = cut(a);
        cut(elsewhere);
        cut(before);
        EXPECT_EQ(cut(a), alone) << a.name;
    }
}

TEST_F(VectorizerArcs, CirclesOfOneChordAngleShareOnlyTheirTurn) {
    // Whole circles of one chord angle turn in the same steps; one that starts at another
    // angle, or about another centre, still has its own vertices.
    const Point centre{5000, -3000};
    const Point at_90{centre.x, centre.y + 40000};
    auto reference = chords(at_90, at_90, centre, segment_counter_clockwise, 15);
    const Point origin_start{100000, 0};
    for (uint8_t other : {20, 25, 30, 35, 40})
        chords(origin_start, origin_start, Point{0, 0}, segment_counter_clockwise, other);
    chords(origin_start, origin_start, Point{0, 0}, segment_counter_clockwise, 15);
    EXPECT_EQ(chords(at_90, at_90, centre, segment_counter_clockwise, 15), reference);
    const Point at_0{centre.x + 40000, centre.y};
    auto from_zero = chords(at_0, at_0, centre, segment_counter_clockwise, 15);
    chords(origin_start, origin_start, Point{0, 0}, segment_counter_clockwise, 15);
    EXPECT_EQ(chords(at_0, at_0, centre, segment_counter_clockwise, 15), from_zero);
    EXPECT_EQ(from_zero.size(), reference.size());
    EXPECT_NE(from_zero, reference);
}

TEST_F(VectorizerArcs, AFailedChordStopsTheArc) {
    emission.current_point = Point{1000, 0};
    output_pass_state.segment_state = segment_counter_clockwise;
    SegmentRecord record = arc_to(segment_counter_clockwise, 0, 1000, 0, 0);
    int calls = 0;
    static int* counter;
    counter = &calls;
    auto failing = [](const SegmentRecord&) { return ++*counter == 3 ? 0 : 1; };
    EXPECT_EQ(vectorize_arc(record, failing), 0);
    EXPECT_EQ(calls, 3);
}

// The pattern walker through the CIL-5000 writer: 0.1 mm units, a line of 25 mm, pattern
// length 10 mm, so every dash and gap shows as a statement.
class VectorizerPatterns : public ::testing::Test {
protected:
    TempDirectory directory;
    LineAnswers answers;
    void SetUp() override {
        reset_run_state(format_hp75xx, format_cil5000);
        live_configuration.output_coordinates = coordinates_absolute;
        ASSERT_TRUE(open_output());
        ASSERT_EQ(cil_begin_output(), 1);
        clipping.output_unit = cil_output_unit();
        close_output();
        ASSERT_TRUE(open_output());
    }
    void TearDown() override { close_file(output_stream); }

    std::string draw_line(int8_t line_type, uint16_t pattern_length, const Point& end) {
        SegmentRecord record = line_to(end.x, end.y);
        record.line_type = line_type;
        record.pattern_length = pattern_length;
        EXPECT_EQ(draw_path(format_drivers[format_cil5000], Point{0, 0}, {record}), 1);
        return close_output();
    }
};

TEST_F(VectorizerPatterns, EveryLineTypeOnTwoAndAHalfPatternLengths) {
    struct Case {
        int8_t line_type;
        const char* statements;
    };
    const Case cases[] = {
        {0, "MA0,0;DA1,0;DA0,0;MA250,0;DA251,0;DA250,0;"},
        {1, "MA0,0;DA1,0;DA0,0;MA100,0;DA101,0;DA100,0;MA200,0;DA201,0;DA200,0;"},
        {2, "MA0,0;DA50,0;MA100,0;DA150,0;MA200,0;DA250,0;"},
        {3, "MA0,0;DA70,0;MA100,0;DA170,0;MA200,0;DA250,0;"},
        {4, "MA0,0;DA80,0;MA90,0;DA91,0;DA90,0;MA100,0;DA180,0;MA190,0;DA191,0;DA190,0;MA200,0;DA250,0;"},
        {5, "MA0,0;DA70,0;MA80,0;DA90,0;MA100,0;DA170,0;MA180,0;DA190,0;MA200,0;DA250,0;"},
        {6, "MA0,0;DA50,0;MA60,0;DA70,0;MA80,0;DA90,0;MA100,0;DA150,0;MA160,0;DA170,0;MA180,0;DA190,0;"
            "MA200,0;DA250,0;"},
        {7, "MA0,0;DA100,0;DA200,0;DA250,0;"},
        {-2, "MA0,0;DA50,0;MA100,0;DA150,0;MA200,0;DA250,0;"},
        {127, "MA0,0;DA250,0;"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_output());
        emission = EmissionState{};
        plotter_position = Point{};
        EXPECT_EQ(draw_line(c.line_type, 10000, Point{25000, 0}), c.statements) << "line type " << int(c.line_type);
    }
}

TEST_F(VectorizerPatterns, PatternsWithoutAListOrWithoutLengthDrawSolid) {
    struct Case {
        const char* name;
        int8_t line_type;
        uint16_t pattern_length;
    };
    const Case cases[] = {
        {"a pattern length of 0", 2, 0},
        {"a pattern shorter than one output unit", 6, 99},
        {"line type 8", 8, 10000},
        {"line type -128", -128, 10000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_output());
        emission = EmissionState{};
        plotter_position = Point{};
        EXPECT_EQ(draw_line(c.line_type, c.pattern_length, Point{25000, 0}), "MA0,0;DA250,0;") << c.name;
    }
}

TEST_F(VectorizerPatterns, TheLastPieceEndsOnTheLineItself) {
    // A truncated last piece would end at 30049 um, which rounds to 300.
    EXPECT_EQ(draw_line(line_type_solid, 0, Point{30050, 20000}), "MA0,0;DA301,200;");
}

TEST_F(VectorizerPatterns, ADiagonalDashedLineKeepsItsDirection) {
    std::string statements = draw_line(2, 10000, Point{30000, 40000});
    // Dashes of 5 mm along a 50 mm line at 3:4, the gaps moved over with the pen up.
    EXPECT_EQ(statements, "MA0,0;DA30,40;MA60,80;DA90,120;MA120,160;DA150,200;MA180,240;DA210,280;"
                          "MA240,320;DA270,360;");
}

TEST_F(VectorizerPatterns, ADashedArcCarriesItsPatternFromChordToChord) {
    // A quarter circle of 100 mm in chords of 5 degrees (8.7 mm), dashes and gaps of 20 mm:
    // each dash and gap runs over several chords and ends inside one.
    SegmentRecord arc = arc_to(segment_counter_clockwise, 0, 100000, 0, 0);
    arc.line_type = 2;
    arc.pattern_length = 40000;
    arc.chord_angle = 5;
    EXPECT_EQ(draw_path(format_drivers[format_cil5000], Point{100000, 0}, {arc}), 1);
    EXPECT_EQ(close_output(), "MA1000,0;DA996,87;DA985,174;DA979,199;MA920,389;DA906,423;DA866,500;DA825,565;"
                              "MA696,717;DA643,766;DA574,819;DA539,841;MA362,932;DA342,940;DA259,966;DA174,985;"
                              "DA169,985;");
}

TEST_F(VectorizerPatterns, ALineShorterThanOneUnitDrawsNothingButADot) {
    EXPECT_EQ(draw_line(line_type_solid, 0, Point{60, 0}), "MA0,0;DA1,0;DA0,0;");
}

}  // namespace
