// The AP writer's words, read back item by item: commands as their codes, moves as the
// position in steps they reach ("@100,0").
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ap/ap_cil_support.h"

namespace {

using namespace ap_cil_test;

// Checks the AP writer one call at a time: a test prepares the global run state, calls the writer
// directly or through draw_path, closes the output and compares its decoded items or raw bytes.
// SetUp leaves an HP-GL to AP run with incremental coordinates, full steps and an open output.
// Coordinates and units must be set before ap_begin_output, which chooses its codes from them, and
// the output is closed before its bytes are compared. Loops over cases reopen the output or call
// SetUp again, so that one case's bytes do not run into the next.
class ApWriter : public ::testing::Test {
protected:
    TempDirectory directory;
    LineAnswers answers;
    void SetUp() override {
        reset_run_state(format_hp75xx, format_ap7252a);
        live_configuration.output_coordinates = coordinates_incremental;
        live_configuration.output_units = units_full_step;
        ASSERT_TRUE(open_output());
    }
    void TearDown() override { close_file(output_stream); }

    // The items written after begin_output and begin_pen (1).
    std::string items_after_start(std::string bytes) {
        // The prefix is 04 for incremental coordinates, 15 for full steps and 21 for pen 1, so
        // this helper fits just the settings SetUp leaves. The one extra character cut off below
        // is the space between items; with nothing after the prefix the result is empty.
        std::string text = ap_text(bytes);
        const std::string start = "04 15 21";
        EXPECT_EQ(text.substr(0, start.size()), start);
        return text.size() > start.size() ? text.substr(start.size() + 1) : "";
    }
    void begin() {
        ASSERT_EQ(ap_begin_output(), 1);
        ASSERT_EQ(ap_begin_pen(1), 1);
    }
    const FormatDriver& ap() { return format_drivers[format_ap7252a]; }
};

// Code 04 appears for incremental coordinates and is left out for absolute ones. The longest move
// follows the unit: 50 * 16380 = 819000 micrometres in full steps, 25 * 16380 = 409500 in half
// steps.
TEST_F(ApWriter, BeginOutputFollowsCoordinatesAndUnits) {
    struct Case {
        int16_t coordinates;
        int16_t units;
        const char* items;
        double unit;
    };
    const Case cases[] = {
        {coordinates_incremental, units_full_step, "04 15", 50.0},
        {coordinates_incremental, units_half_step, "04 16", 25.0},
        {coordinates_absolute, units_full_step, "15", 50.0},
        {coordinates_absolute, units_half_step, "16", 25.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open_output());
        live_configuration.output_coordinates = c.coordinates;
        live_configuration.output_units = c.units;
        ASSERT_EQ(ap_begin_output(), 1);
        EXPECT_EQ(ap_text(close_output()), c.items);
        EXPECT_EQ(ap_output_unit(), c.unit);
        EXPECT_EQ(ap_writer.maximum_move, static_cast<int32_t>(c.unit * 16380));
    }
}

// In one file the pen is (pen - 1) % 3 + 1, so 4 gives code 21 and 24 gives 23. With separate
// files the pen number does not matter and the code is 21. ap_begin_output is not called here, so
// the pen code stands alone.
TEST_F(ApWriter, PensWrapModuloThreeInOneFile) {
    struct Case {
        int16_t pen;
        bool separate;
        const char* items;
    };
    const Case cases[] = {{1, false, "21"}, {3, false, "23"}, {4, false, "21"}, {5, false, "22"},
                          {6, false, "23"}, {24, false, "23"}, {6, true, "21"}, {2, true, "21"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(open_output());
        run_formats.output_separate = c.separate;
        ASSERT_EQ(ap_begin_pen(c.pen), 1);
        EXPECT_EQ(ap_text(close_output()), c.items) << c.pen << (c.separate ? " separate" : "");
    }
}

// A metre is 20000 steps, more than the 16380 one move may have. The diagonal metre has just 14142
// steps on each axis and must still be cut, so the limit applies to the length of the move and not
// to its fields alone.
TEST_F(ApWriter, LongMovesAreCutAlongTheLine) {
    struct Case {
        const char* name;
        Point target;
        bool drawn;
    };
    const Case cases[] = {
        {"a metre along x, pen up", {1000000, 0}, false},
        {"a metre diagonally, pen up", {707107, -707107}, false},
        {"a metre drawn along y", {0, 1000000}, true},
        {"two metres drawn diagonally", {-1200000, 1600000}, true},
    };
    for (const Case& c : cases) {
        SetUp();
        begin();
        if (c.drawn) {
            ASSERT_EQ(draw_path(ap(), Point{0, 0}, {line_to(c.target.x, c.target.y)}), 1);
        } else {
            // Travels with the pen up and lowers it at the target, so the long move itself is not
            // drawn.
            ASSERT_EQ(ap_move_pen_down(c.target), 1);
        }
        std::vector<ApItem> items = ap_items(close_output());
        int32_t x = 0, y = 0;
        int moves = 0;
        double length = std::hypot(c.target.x, c.target.y);
        for (const ApItem& item : items) {
            if (!item.is_move) continue;
            ++moves;
            EXPECT_LE(std::abs(item.dx), 16380) << c.name;
            EXPECT_LE(std::abs(item.dy), 16380) << c.name;
            x += item.dx;
            y += item.dy;
            // Every position reached lies on the line, within a step.
            double across = std::fabs(static_cast<double>(x) * c.target.y - static_cast<double>(y) * c.target.x) /
                            length * 50;
            // The cross product divided by the length is the distance from the line in steps,
            // because the target's micrometres cancel out; times 50 it is in micrometres. The
            // bound of 75 is one and a half steps.
            EXPECT_LE(across, 75.0) << c.name << " at " << x << "," << y;
        }
        EXPECT_GE(moves, 2) << c.name;
        // The pieces must add up to the target rounded once, 707107 / 50 giving 14142, so rounding
        // at the cuts may not pile up.
        EXPECT_EQ(x, round_quotient(c.target.x, 50.0)) << c.name;
        EXPECT_EQ(y, round_quotient(c.target.y, 50.0)) << c.name;
    }
}

TEST_F(ApWriter, NoBlockExceedsItsSizeAndEachEndsTheBlock) {
    for (int16_t choice : {0, 1, 2}) {
        SetUp();
        live_configuration.ap_block_size = choice;
        const int32_t size = ap_block_bytes();
        begin();
        // Many short strokes: moves, pen-ups and pen-downs of every size of item.
        for (int i = 0; i < 1500; ++i) {
            Point start{(i % 37) * 1000, (i % 11) * 700};
            // Two lines joined at a corner give a pen-down, two draws and a pen-up, with a travel
            // move before them when the start differs from the last position.
            ASSERT_EQ(draw_path(ap(), start, {line_to(start.x + 5000, start.y), line_to(start.x, start.y + 3000)}), 1);
        }
        ASSERT_EQ(ap_end_output(), 1);
        std::string bytes = close_output();
        // The scan below goes word by word from offset 0, which finds the commands only if the
        // stream is made of whole two-byte words.
        ASSERT_EQ(bytes.size() % 2, 0u);
        std::vector<int32_t> blocks;
        std::size_t block_start = 0;
        // Move words have bit 15 set, so an end-of-block word can only be a command.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (static_cast<uint8_t>(bytes[i]) == 0x2A && static_cast<uint8_t>(bytes[i + 1]) == 0x81) {
                // The length includes the end-of-block word itself: an end word at byte 98 of a
                // block that starts at 0 closes a block of 100 bytes.
                blocks.push_back(static_cast<int32_t>(i + 2 - block_start));
                block_start = i + 2;
            }
        }
        EXPECT_EQ(block_start, bytes.size()) << "the stream ends with an end-of-block word";
        // The last two blocks are exempt from the fullness check, so four blocks leave at least
        // two that it covers.
        ASSERT_GE(blocks.size(), 4u);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            EXPECT_LE(blocks[b], size) << "block " << b;
            // Full blocks: only the last stroke's block and the end of job are short.
            if (b + 2 < blocks.size()) {
                // Up to 8 bytes at the end of a full block may stay unused.
                EXPECT_GE(blocks[b], size - 8) << "block " << b;
            }
        }
        // The end of job 2A82 has a last block of four bytes to itself: the 2A81 before it closes
        // the drawing's block and the one after it closes its own.
        EXPECT_EQ(bytes.substr(bytes.size() - 6), ap_words({0x2A81, 0x2A82, 0x2A81}));
    }
}

TEST_F(ApWriter, StrokesDotsAndPoints) {
    struct Case {
        const char* name;
        int8_t line_type;
        const char* items;
    };
    const Case cases[] = {
        {"solid", line_type_solid, "06 @100,0 @100,100 07"},
        // Line type 0: the pen goes down at each vertex and draws no line.
        {"line type 0", 0, "06 07 @100,0 06 07 @100,100 06 07"},
    };
    for (const Case& c : cases) {
        SetUp();
        begin();
        SegmentRecord first = line_to(5000, 0);
        SegmentRecord second = line_to(5000, 5000);
        first.line_type = second.line_type = c.line_type;
        ASSERT_EQ(draw_path(ap(), Point{0, 0}, {first, second}), 1);
        EXPECT_EQ(items_after_start(close_output()), c.items) << c.name;
    }
}

TEST_F(ApWriter, APointElementGoesDownAndUpItsCountTimes) {
    begin();
    emission.element_being_built.start = Point{5000, 2500};
    // For a point element the segment count is the number of dabs, so 2 gives the pair 06 07 twice
    // after the move to 5000 / 50, 2500 / 50.
    emission.element_being_built.segment_count = 2;
    ASSERT_EQ(ap_write_point(), 1);
    EXPECT_EQ(items_after_start(close_output()), "@100,50 06 07 06 07");
}

TEST_F(ApWriter, ADashedLineLiftsThePenOverItsGaps) {
    begin();
    SegmentRecord line = line_to(25000, 0);
    line.line_type = 2;
    // Half of the 10000 micrometre pattern is drawn and half is gap, 100 steps each. The 25000
    // micrometre line holds two and a half patterns, so it ends at 500 on a drawn part.
    line.pattern_length = 10000;
    ASSERT_EQ(draw_path(ap(), Point{0, 0}, {line}), 1);
    EXPECT_EQ(items_after_start(close_output()), "06 @100,0 07 @200,0 06 @300,0 07 @400,0 06 @500,0 07");
}

TEST_F(ApWriter, ADashedArcIsDrawnInChords) {
    begin();
    // Even with this state set to down, the expected items begin with the travel to the arc's
    // start and then 06.
    emission.pen_state = pen_is_down;
    SegmentRecord arc = arc_to(segment_counter_clockwise, 0, 100000, 0, 0);
    arc.chord_angle = 45;
    ASSERT_EQ(draw_path(ap(), Point{100000, 0}, {arc}), 1);
    // 2000 steps round, chords to 45 degrees and to 90 degrees.
    EXPECT_EQ(items_after_start(close_output()), "@2000,0 06 @1414,1414 @0,2000 07");
}

TEST_F(ApWriter, AnOutputLongerThanTheWritersBufferComesWholeAndInOrder) {
    begin();
    WanderingPath path = wandering_path(12000, 50);
    const std::vector<Point>& expected = path.ends;  // in steps
    ASSERT_EQ(draw_path(ap(), Point{0, 0}, path.records), 1);
    ASSERT_EQ(ap_end_output(), 1);
    std::string bytes = close_output();
    // More than twice the buffer's size means that the buffer had to be emptied during the path
    // and not just at its end.
    ASSERT_GT(bytes.size(), sizeof ap_writer.pending * 2);
    std::vector<Point> reached;
    Point position{0, 0};
    std::string codes;
    for (const ApItem& item : ap_items(bytes)) {
        if (!item.is_move) {
            // Block ends fall wherever a block fills up, so they are left out of the comparison.
            if (item.code != ap_end_of_block) codes += std::to_string(item.code) + " ";
            continue;
        }
        position = Point{position.x + item.dx, position.y + item.dy};
        reached.push_back(position);
    }
    EXPECT_EQ(reached, expected);
    // The codes are in decimal here: 4, 21 and 33 are the 04 15 21 of the start, and 130 is 82,
    // the end of job. A single 6 and 7 show that the pen stays down through the whole path.
    EXPECT_EQ(codes, "4 21 33 6 7 130 ");
}

TEST_F(ApWriter, AStopAskedForWhileALongPathIsDrawnEndsIt) {
    begin();
    StoppedDraw stopped = draw_long_path_stopped_at_second_check(ap());
    EXPECT_EQ(stopped.drawn, 0);
    // The stop is noticed within the one path and the draw returns 0 without checking a third
    // time.
    EXPECT_EQ(stopped.checks, 2);
}

TEST_F(ApWriter, PenDownMovesFromWhereThePlotterWasSent) {
    begin();
    ASSERT_EQ(ap_move_pen_down(Point{5000, 0}), 1);
    ASSERT_EQ(ap_pen_up(), 1);
    // The output pass has moved its current point on (a path left the window) without the
    // plotter: the next pen-down still starts where the plotter is.
    emission.current_point = Point{900000, 0};
    ASSERT_EQ(ap_move_pen_down(Point{10000, 0}), 1);
    EXPECT_EQ(items_after_start(close_output()), "@100,0 06 07 @200,0 06");
}

TEST_F(ApWriter, AMoveTooLongForTheFieldIsSplitNotWrapped) {
    begin();
    ASSERT_EQ(ap_move_to(Point{2000000, -50}), 1);
    // 40000 steps need three moves, as 40000 / 16380 is 2.4. The cuts lie at thirds with the
    // fraction dropped, 26666.67 giving 26666, and the last move lands on the target, where the y
    // of -1 first appears.
    EXPECT_EQ(items_after_start(close_output()), "@13333,0 @26666,0 @40000,-1");
}

TEST_F(ApWriter, EndOutputEndsTheJobBetweenTwoBlockEnds) {
    // Nothing was written before this, yet the first block end is still expected.
    ASSERT_EQ(ap_end_output(), 1);
    EXPECT_EQ(close_output(), ap_words({0x2A81, 0x2A82, 0x2A81}));
}

TEST_F(ApWriter, AWriteFailureStopsTheWriter) {
    close_file(output_stream);
    ASSERT_EQ(open_file(output_stream, "/dev/full", "wb"), 1);
    // Writes to /dev/full fail for lack of space. Without buffering the failure shows at the write
    // itself and not at a later flush or close.
    std::setvbuf(output_stream.stream, nullptr, _IONBF, 0);
    EXPECT_EQ(ap_begin_output(), 0);
    EXPECT_NE(answers.output().find("Write error"), std::string::npos) << answers.output();
}

}  // namespace
