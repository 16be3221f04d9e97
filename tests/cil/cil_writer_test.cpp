// CIL-5000 statements as the output pass asks for them; every expected text is worked out in
// 0.1 mm units, rounded half away from zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ap/ap_cil_support.h"

namespace {

using namespace ap_cil_test;

// Calls the CIL writer's functions as the output pass would and compares the statements they write
// as exact text. SetUp prepares an HP-GL to CIL run with absolute coordinates and an open output.
// The statements helper opens a new output, begins it with pen 1, runs the body and returns what
// the body wrote; other tests go through the calls themselves. The writer works from global state:
// the configuration, the pen parameters, the plotter's position and the element being built, so a
// test sets these before the call that uses them.
class CilWriter : public ::testing::Test {
protected:
    TempDirectory directory;
    LineAnswers answers;
    void SetUp() override {
        reset_run_state(format_hp75xx, format_cil5000);
        live_configuration.output_coordinates = coordinates_absolute;
        ASSERT_TRUE(open_output());
    }
    void TearDown() override { close_file(output_stream); }
    const FormatDriver& cil() { return format_drivers[format_cil5000]; }

    // begin_output and begin_pen (1), then the statements the body writes.
    template <typename Body>
    std::string statements(Body body) {
        if (!open_output()) return "";
        // Incremental statements count from this position. Without the reset a second call in one
        // test would start from where the first one ended.
        plotter_position = Point{};
        EXPECT_EQ(cil_begin_output(), 1);
        EXPECT_EQ(cil_begin_pen(1), 1);
        body();
        std::string text = close_output();
        // Cuts off the seven characters of SO;SP1;. Text that starts otherwise comes back with a
        // mark in front, so the comparison fails and shows what was written.
        return text.rfind("SO;SP1;", 0) == 0 ? text.substr(7) : "not begun: " + text;
    }
};

TEST_F(CilWriter, ACompleteSingleFileOutput) {
    // A speed of 45 falls in class 2 and an acceleration of 10 in class 1, hence the VA2 1 after
    // the pen selection.
    current_pen_parameters.pen_speed = 45;
    current_pen_parameters.pen_acceleration = 10;
    ASSERT_EQ(cil_begin_output(), 1);
    ASSERT_EQ(cil_begin_pen(1), 1);
    ASSERT_EQ(draw_path(cil(), Point{10000, 20000}, {line_to(30000, 20000), line_to(30000, 15000)}), 1);
    ASSERT_EQ(cil_end_output(), 1);
    EXPECT_EQ(close_output(), "SO;SP1;VA2 1;MA100,200;DA300,200;DA300,150;MA0,0;PK;");
}

TEST_F(CilWriter, CoordinatesRoundHalfAwayFromZero) {
    struct Case {
        Point end;
        const char* text;
    };
    // In units, 30050 is 300.5 and goes to 301, -30050 goes to -301, -20049 is -200.49 and goes to
    // -200, and 20051 goes to 201.
    const Case cases[] = {
        {{30050, 20000}, "MA0,0;DA301,200;"},
        {{-30050, -20049}, "MA0,0;DA-301,-200;"},
        {{30049, 20051}, "MA0,0;DA300,201;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statements([&] { draw_path(cil(), Point{0, 0}, {line_to(c.end.x, c.end.y)}); }), c.text);
}

TEST_F(CilWriter, IncrementalOutputCountsFromTheLastPosition) {
    live_configuration.output_coordinates = coordinates_incremental;
    std::string text = statements([&] {
        draw_path(cil(), Point{10000, 20000}, {line_to(30000, 15000)});
        emission.element_being_built.start = Point{5000, 7000};
        cil_write_point();
        cil_end_output();
    });
    // The end is absolute in both modes.
    EXPECT_EQ(text, "MR100,200;DR200,-50;MR-250,-80;DR1,0;DR-1,0;MA0,0;PK;");
}

TEST_F(CilWriter, StepsOfEveryLengthAndSign) {
    live_configuration.output_coordinates = coordinates_incremental;
    const int32_t steps[] = {0, 1, -1, 9, -9, 10, -10, 99, -99, 100, -100, 999, -1000, 12345, -23000, 23000};
    const std::size_t count = sizeof steps / sizeof steps[0];
    // Steps stay within the pattern length of solid lines, beyond which a line is cut.
    for (std::size_t i = 0; i < count; ++i) {
        // Each step as x with its neighbour in the list as y, so both fields see every length.
        int32_t dx = steps[i];
        int32_t dy = steps[(i + 1) % count];
        // Times 100 turns units into micrometres, so no rounding takes part and the text must show
        // the numbers of the list. The MR0,0 is written even though the plotter is already there.
        std::string text = statements([&] { draw_path(cil(), Point{0, 0}, {line_to(dx * 100, dy * 100)}); });
        EXPECT_EQ(text, "MR0,0;DR" + std::to_string(dx) + "," + std::to_string(dy) + ";") << dx << "," << dy;
    }
}

TEST_F(CilWriter, AnOutputLongerThanTheWritersBufferComesWholeAndInOrder) {
    live_configuration.output_coordinates = coordinates_incremental;
    WanderingPath path = wandering_path(6000, 100);
    std::string expected = "MR0,0;";
    for (const Point& step : path.steps) expected += "DR" + std::to_string(step.x) + "," + std::to_string(step.y) + ";";
    std::string text = statements([&] {
        // A failed ASSERT inside the lambda leaves just the lambda; the output is still closed and
        // compared below.
        ASSERT_EQ(draw_path(cil(), Point{0, 0}, path.records), 1);
        ASSERT_EQ(cil_end_output(), 1);
    });
    // With more than twice the buffer's size the text cannot have waited in the buffer until the
    // end.
    ASSERT_GT(text.size(), sizeof cil_writer.pending * 2);
    EXPECT_EQ(text, expected + "MA0,0;PK;");
}

TEST_F(CilWriter, AStopAskedForWhileALongPathIsDrawnEndsIt) {
    ASSERT_EQ(cil_begin_output(), 1);
    StoppedDraw stopped = draw_long_path_stopped_at_second_check(cil());
    // The draw reports 0, so a path that was broken off is not taken for a finished one.
    EXPECT_EQ(stopped.drawn, 0);
    EXPECT_EQ(stopped.checks, 2);
}

// In one file the pen is (pen - 1) % 4 + 1: 5 gives SP1 and 8 gives SP4. With separate files pens
// 6 and 24 both become SP1.
TEST_F(CilWriter, PensWrapModuloFourInOneFile) {
    struct Case {
        int16_t pen;
        bool separate;
        const char* text;
    };
    const Case cases[] = {{1, false, "SP1;"}, {4, false, "SP4;"}, {5, false, "SP1;"}, {6, false, "SP2;"},
                          {8, false, "SP4;"}, {6, true, "SP1;"}, {24, true, "SP1;"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(open_output());
        run_formats.output_separate = c.separate;
        ASSERT_EQ(cil_begin_pen(c.pen), 1);
        EXPECT_EQ(close_output(), c.text) << c.pen;
    }
}

// Values from 1 to 29 are class 1, from 30 to 59 class 2, and from 60 class 3. When one of the two
// is 0 it takes the class of the other, so 45 and 0 give VA2 2; when both are 0 no VA is written.
TEST_F(CilWriter, SpeedAndAccelerationClasses) {
    struct Case {
        uint8_t speed, acceleration;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "SP1;"},         {45, 0, "SP1;VA2 2;"},  {0, 70, "SP1;VA3 3;"}, {29, 30, "SP1;VA1 2;"},
        {1, 59, "SP1;VA1 2;"}, {60, 255, "SP1;VA3 3;"}, {30, 29, "SP1;VA2 1;"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_output());
        current_pen_parameters.pen_speed = c.speed;
        current_pen_parameters.pen_acceleration = c.acceleration;
        ASSERT_EQ(cil_begin_pen(1), 1);
        // The casts make the message show numbers; a uint8_t would be printed as a character.
        EXPECT_EQ(close_output(), c.text) << int(c.speed) << " " << int(c.acceleration);
    }
}

TEST_F(CilWriter, PointsAndDottedLinesAreDabs) {
    EXPECT_EQ(statements([&] {
                  emission.element_being_built.start = Point{5000, 7000};
                  // The count of 3 does not repeat the dab: a single step of one unit to the right
                  // and back is expected.
                  emission.element_being_built.segment_count = 3;
                  cil_write_point();
              }),
              "MA50,70;DA51,70;DA50,70;");
    // Line type 0 marks the start and each end.
    SegmentRecord dotted = line_to(1000, 2000);
    dotted.line_type = 0;
    EXPECT_EQ(statements([&] { draw_path(cil(), Point{0, 0}, {dotted}); }), "MA0,0;DA1,0;DA0,0;MA10,20;DA11,20;DA10,20;");
    // A dotted arc marks its chord vertices the same way.
    SegmentRecord arc = arc_to(segment_counter_clockwise, 0, 10000, 0, 0);
    arc.chord_angle = 45;
    arc.line_type = 0;
    // The arc has a radius of 100 units, and its vertices at 0, 45 and 90 degrees each get a dab.
    // The middle one is at 70.7, rounded to 71, on both axes.
    EXPECT_EQ(statements([&] { draw_path(cil(), Point{10000, 0}, {arc}); }),
              "MA100,0;DA101,0;DA100,0;MA71,71;DA72,71;DA71,71;MA0,100;DA1,100;DA0,100;");
}

TEST_F(CilWriter, ArcsBecomeChords) {
    SegmentRecord arc = arc_to(segment_clockwise, 10000, 0, 0, 0);
    arc.chord_angle = 45;
    // The quarter circle runs clockwise from 0,100 to 100,0, and 45 degree chords give it one
    // vertex in between.
    EXPECT_EQ(statements([&] { draw_path(cil(), Point{0, 10000}, {arc}); }), "MA0,100;DA71,71;DA100,0;");
}

TEST_F(CilWriter, AWriteFailureStopsTheWriter) {
    // The stream SetUp opened has to be closed before the same variable is opened on the device
    // that refuses writes.
    close_file(output_stream);
    ASSERT_EQ(open_file(output_stream, "/dev/full", "wb"), 1);
    std::setvbuf(output_stream.stream, nullptr, _IONBF, 0);
    EXPECT_EQ(cil_begin_output(), 0);
    // A call after the failed one must fail as well, so the error is not lost if the output pass
    // goes on to another move.
    EXPECT_EQ(cil_move_pen_down(Point{100, 100}), 0);
    EXPECT_NE(answers.output().find("Write error"), std::string::npos) << answers.output();
}

}  // namespace
