/*
 * Runs output_pass over small work files and compares the operations it calls, logged in order as
 * strings in recording.calls, with an exact expected list. A test sets the global run state first
 * (settings, window, memory figures, file names), then fills a PenFiles with elements, writes it
 * under a pen number and runs the pass. Several tests also look at the files left on disk, since
 * the pass uses up a pen's work files and hands its output over through commit_replacements.
 */
#include "drawing/output_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing_support.h"
#include "run/output_files.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

using Calls = std::vector<std::string>;

// The pass works on globals and on files with fixed names such as TR2.$WF, so each test needs
// fresh state and a directory of its own. Its members serve that purpose: the temporary directory
// keeps the files apart, and lines holds the messages for tests that search them.
class OutputPass : public ::testing::Test {
protected:
    void SetUp() override { set_up_output_pass_test(); }
    // The segment buffer is a global block that outlives the fixture, so it is given back after
    // each test.
    void TearDown() override { free_block(segment_buffer); }

    // A line, a clockwise arc and a line.
    static std::vector<SegmentRecord> sample_path() {
        // The arc is given by its end 2000,1000 and then its centre 1000,1000. It begins where the
        // line before it ends, at 1000,0, so the radius is 1000 at both ends and the path can be
        // drawn from either end.
        return {line_to(1000, 0), arc_to(segment_clockwise, 2000, 1000, 1000, 1000),
                line_to(2000, 2000)};
    }
    // Draws the sample path alone, as pen 1 starting at 0,0, and returns the whole log. The log is
    // emptied just before the pass, so a second call in the same test does not see the first one's
    // strokes.
    static Calls strokes_of(uint8_t kind) {
        PenFiles pen;
        pen.add_path({0, 0}, sample_path(), kind);
        pen.write(1);
        recording = Recording{};
        EXPECT_EQ(output_pass(), 1);
        return recording.calls;
    }

    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(OutputPass, ForwardPathGoesFromStartToEnd) {
    EXPECT_EQ(strokes_of(element_path),
              (Calls{"begin_output", "begin_pen 1 size 0", "down 0,0", "draw 1 1000,0",
                     "draw 2 2000,1000 c 1000,1000", "draw 1 2000,2000", "up", "end_output"}));
    // The state variable has to agree with the last "up" in the log, because the next path decides
    // from it whether the pen must be lifted first.
    EXPECT_EQ(emission.pen_state, pen_is_up);
}

TEST_F(OutputPass, BackwardPathGivesTheSameStrokesReversedWithArcsTurnedOver) {
    // The path starts at the end of its last record, and each record is then drawn to the end of
    // the record before it; the first record ends at the path's start, 0,0. The arc now runs from
    // 2000,1000 to 1000,0 about the same centre, so its kind changes from 2 to 3.
    EXPECT_EQ(strokes_of(element_reversed_path),
              (Calls{"begin_output", "begin_pen 1 size 0", "down 2000,2000", "draw 1 2000,1000",
                     "draw 3 1000,0 c 1000,1000", "draw 1 0,0", "up", "end_output"}));
}

TEST_F(OutputPass, MirrorTurnsArcsOverUnlessTheyAreDrawnBackwards) {
    // Mirroring here turns x into -x for ends and centres alike. A reflection reverses the sense
    // of a turn, so the arc recorded as kind 2 has to go out as kind 3.
    run_settings.mirror = 1;
    EXPECT_EQ(strokes_of(element_path),
              (Calls{"begin_output", "begin_pen 1 size 0", "down 0,0", "draw 1 -1000,0",
                     "draw 3 -2000,1000 c -1000,1000", "draw 1 -2000,2000", "up", "end_output"}));
}

TEST_F(OutputPass, MirroredBackwardPathKeepsTheRecordedSense) {
    run_settings.mirror = 1;
    // Drawing backwards and mirroring each turn the arc over once, so the two cancel and the
    // recorded kind 2 comes out again.
    EXPECT_EQ(strokes_of(element_reversed_path),
              (Calls{"begin_output", "begin_pen 1 size 0", "down -2000,2000", "draw 1 -2000,1000",
                     "draw 2 -1000,0 c -1000,1000", "draw 1 0,0", "up", "end_output"}));
}

// Pens 2 and 5 share one output file, so begin_output comes once, before the first pen. The
// numbers between them have no work files and leave no begin_pen in the log.
TEST_F(OutputPass, OneOutputFileIsBegunAndEndedOnceAroundAllPens) {
    PenFiles two;
    two.add_path({0, 0}, {line_to(10, 0)});
    two.write(2);
    PenFiles five;
    five.add_point({5, 5});
    five.write(5);
    ASSERT_EQ(output_pass(), 1);
    EXPECT_EQ(recording.calls,
              (Calls{"begin_output", "begin_pen 2 size 0", "down 0,0", "draw 1 10,0", "up",
                     "begin_pen 5 size 0", "point 5,5", "end_output"}));
    // Each pen's work files go once the pen is written.
    EXPECT_FALSE(file_exists("TR2.$WF"));
    EXPECT_FALSE(file_exists("SG5.$WF"));
}

TEST_F(OutputPass, OneFilePerPenWritesOnlyThePensThatHaveElements) {
    run_formats.output_format = format_hp74xx;
    live_configuration.output_format = format_hp74xx;
    live_configuration.output_device = device_disk;
    live_configuration.output_separate_files = choice_yes;
    run_formats.output_separate = true;
    std::snprintf(file_names.output_file_name, sizeof file_names.output_file_name, "NAME.P??");
    output_files.pen_number_position = 6;
    // Pen 7 has no elements in this run, so its old file belongs to the earlier set. It has to
    // survive the pass and go at the commit.
    write_file("NAME.P07", "left by an earlier run");
    PenFiles two;
    two.add_path({0, 0}, {line_to(10, 0)});
    two.write(2);
    PenFiles five;
    five.add_path({0, 0}, {line_to(0, 10)});
    five.write(5);

    ASSERT_EQ(output_pass(), 1);
    // The new set is written beside the old one, which the run replaces once all is written.
    EXPECT_FALSE(file_exists("NAME.P02"));
    EXPECT_EQ(read_file("NAME.P07"), "left by an earlier run");
    // The commit puts the new files under their names and removes NAME.P07, which matches the
    // pattern but was not written this time.
    ASSERT_EQ(commit_replacements(output_stream, "NAME.P??"), 1);
    EXPECT_TRUE(file_exists("NAME.P02"));
    EXPECT_TRUE(file_exists("NAME.P05"));
    EXPECT_FALSE(file_exists("NAME.P01"));
    EXPECT_FALSE(file_exists("NAME.P07"));
    // With a file for each pen, the begin and end calls come once per file, so two pens give two
    // of each.
    EXPECT_EQ(std::count(recording.calls.begin(), recording.calls.end(), "begin_output"), 2);
    EXPECT_EQ(std::count(recording.calls.begin(), recording.calls.end(), "end_output"), 2);
    EXPECT_EQ(recording.calls.front(), "begin_output");
    EXPECT_EQ(recording.calls.back(), "end_output");
}

TEST_F(OutputPass, PathWhollyOutsideTheWindowGivesNoOutputAtAll) {
    placement.output_window = OutputWindow{0, 0, 100, 100};
    PenFiles pen;
    pen.add_path({200, 200}, {line_to(300, 300), line_to(200, 400)});
    pen.write(1);
    ASSERT_EQ(output_pass(), 1);
    // The pen is still begun because it has elements, but no "down", "draw" or "up" may follow
    // when no part of the path lies in the window.
    EXPECT_EQ(recording.calls, (Calls{"begin_output", "begin_pen 1 size 0", "end_output"}));
}

TEST_F(OutputPass, PointsOutsideTheWindowAreNotDrawn) {
    // Beyond the window may be beyond what the plotter reaches; the border still counts.
    placement.output_window = OutputWindow{0, 0, 100, 100};
    // The first point lies one unit below the window, the second on its corner and the third one
    // unit to the right, so the log tells an inclusive limit from an exclusive one.
    PenFiles pen;
    pen.add_point({50, -1});
    pen.add_point({100, 100});
    pen.add_point({101, 50});
    pen.write(1);
    ASSERT_EQ(output_pass(), 1);
    EXPECT_EQ(recording.calls, (Calls{"begin_output", "begin_pen 1 size 0", "point 100,100", "end_output"}));
}

TEST_F(OutputPass, PenLeftDownByTheInputIsLiftedFirst) {
    // The pass has to trust the state it finds: the extra "up" comes after begin_pen and before
    // the first "down", so the move to 1,1 leaves no line.
    emission.pen_state = pen_is_down;
    PenFiles pen;
    pen.add_path({1, 1}, {line_to(2, 2)});
    pen.write(1);
    ASSERT_EQ(output_pass(), 1);
    EXPECT_EQ(recording.calls, (Calls{"begin_output", "begin_pen 1 size 0", "up", "down 1,1",
                                      "draw 1 2,2", "up", "end_output"}));
}

TEST_F(OutputPass, EachElementKindGoesToItsOperation) {
    PenFiles pen;
    pen.add_point({5, 5});
    pen.add_point({6, 6}, 4);  // kind 4 is skipped
    pen.add_point({7, 7}, element_label);
    pen.add_point({8, 8}, 9);  // every kind from 5 up is a label
    pen.write(3);
    ASSERT_EQ(output_pass(), 1);
    EXPECT_EQ(recording.calls, (Calls{"begin_output", "begin_pen 3 size 0", "point 5,5",
                                      "label 7,7", "label 8,8", "end_output"}));
}

TEST_F(OutputPass, EveryPointIsPlacedBeforeItIsHandedOver) {
    // A placed coordinate is (value - extents minimum) * scale + window corner. For x = 200 that
    // is (200 - 100) * 2 + 1000 = 1200, and for the point at 150 it is 1100.
    run_settings = RunSettings{2.0, 0, 0, window_as_pointed};
    placement.output_window = OutputWindow{1000, 1000, 5000, 5000};
    emission.extents = Extents{100, 100, 1100, 1100};
    PenFiles pen;
    pen.add_path({100, 100}, {line_to(200, 100)});
    pen.add_point({150, 150});
    pen.write(1);
    ASSERT_EQ(output_pass(), 1);
    EXPECT_TRUE(placement.unit_scale == false);
    EXPECT_EQ(recording.calls, (Calls{"begin_output", "begin_pen 1 size 0", "down 1000,1000",
                                      "draw 1 1200,1000", "up", "point 1100,1100", "end_output"}));
    // The start is also kept in input coordinates, so it reads 150,150 here and not the placed
    // 1100,1100.
    EXPECT_EQ(output_pass_state.element_start_as_read, (Point{150, 150}));
}

TEST_F(OutputPass, EachPenIsBegunWithItsOwnPenParameters) {
    // Entries are indexed by input pen and begin with the output pen, then size, speed,
    // acceleration and force. The pass has to search them by output pen: pen 2 is found in entry 1
    // and pen 5 in entry 3.
    pen_table.entries[1] = PenEntry{2, 300, 10, 20, 30};
    pen_table.entries[3] = PenEntry{5, 700, 40, 50, 60};
    current_pen_parameters.pen_size = 999;  // the pen mapped last while reading
    PenFiles two;
    two.add_point({0, 0});
    two.write(2);
    PenFiles five;
    five.add_point({0, 0});
    five.write(5);
    ASSERT_EQ(output_pass(), 1);
    // Each pen has one point, so begin_pen stands at 1 and 3 in the log, with the first point
    // between them.
    EXPECT_EQ(recording.calls[1], "begin_pen 2 size 300");
    EXPECT_EQ(recording.calls[3], "begin_pen 5 size 700");
    EXPECT_EQ(current_pen_parameters.pen_force, 60);
}

TEST_F(OutputPass, PathsWithinTheSegmentCapacityAreDrawnBackwards) {
    // The figure of the platform's fixed near heap: above the signed 16-bit range.
    memory_figures.free_near_heap = 1048576;  // 49 732 records
    std::vector<SegmentRecord> records;
    // The y value is 10 for odd records and 0 for even ones, so neighbouring ends differ in both
    // coordinates. Record 300 ends at 3000,0 and record 299 at 2990,10.
    for (int i = 1; i <= 300; ++i) records.push_back(line_to(i * 10, (i % 2) * 10));
    PenFiles pen;
    pen.add_path({0, 0}, records, element_reversed_path);
    pen.write(1);
    ASSERT_EQ(output_pass(), 1);
    // Two begin calls, one "down", 300 draws, one "up" and end_output. The draws fill places 3 to
    // 302, so the last of them is calls[302].
    ASSERT_EQ(recording.calls.size(), 2u + 1 + 300 + 1 + 1);
    EXPECT_EQ(recording.calls[2], "down 3000,0");
    EXPECT_EQ(recording.calls[3], "draw 1 2990,10");
    EXPECT_EQ(recording.calls[302], "draw 1 0,0");
    EXPECT_EQ(lines.output().find("BACKWARD on disk"), std::string::npos);
}

TEST_F(OutputPass, PathsAboveTheCapacityStreamForwardsAndAreRefusedBackwards) {
    // The capacity is the free memory divided by 21 bytes a record, less 200 records, which gives
    // 2 here. The sample path has three records and so does not fit.
    memory_figures.free_near_heap = 21 * (200 + 2);
    EXPECT_EQ(strokes_of(element_path),
              (Calls{"begin_output", "begin_pen 1 size 0", "down 0,0", "draw 1 1000,0",
                     "draw 2 2000,1000 c 1000,1000", "draw 1 2000,2000", "up", "end_output"}));

    PenFiles pen;
    pen.add_path({0, 0}, sample_path(), element_reversed_path);
    pen.write(1);
    recording = Recording{};
    // Drawing backwards starts from the last record and needs the whole path in memory. The
    // refusal comes before any stroke, and a failed pass does not reach end_output.
    EXPECT_EQ(output_pass(), 0);
    EXPECT_NE(lines.output().find("BACKWARD on disk"), std::string::npos);
    EXPECT_EQ(recording.calls, (Calls{"begin_output", "begin_pen 1 size 0"}));
}

TEST_F(OutputPass, FailingOperationStopsThePassAndLeavesLaterPens) {
    PenFiles two;
    two.add_point({0, 0});
    two.write(2);
    PenFiles five;
    five.add_point({0, 0});
    five.write(5);
    // Calls are counted from zero: 0 is begin_output, 1 is begin_pen and 2 is the point.
    recording.fail_at = 2;  // the point of pen 2
    EXPECT_EQ(output_pass(), 0);
    EXPECT_EQ(recording.calls, (Calls{"begin_output", "begin_pen 2 size 0", "point 0,0"}));
    EXPECT_TRUE(file_exists("TR5.$WF"));
    // Both streams have to be closed on the failing way out too, or the work files would stay open
    // after the pass.
    EXPECT_FALSE(element_stream.is_open());
    EXPECT_FALSE(segment_stream.is_open());
}

TEST_F(OutputPass, BypassedPensOnlyBeginNoOutputAndLeaveTheEarlierOutput) {
    run_formats.output_format = format_hp74xx;
    live_configuration.output_device = device_disk;
    std::snprintf(file_names.output_file_name, sizeof file_names.output_file_name, "OUT.HPN");
    write_file("OUT.HPN", "an earlier run");
    PenFiles bypassed;
    bypassed.add_point({0, 0});
    // Pen 0 is the number given to input pens that are left out. Its elements are not drawn and
    // its work file stays, and the pass still succeeds.
    bypassed.write(0);
    ASSERT_EQ(output_pass(), 1);
    // Nothing was begun, so the commit has no new file to put in place and must leave the old
    // output as it was.
    ASSERT_EQ(commit_replacements(output_stream, "OUT.HPN"), 1);
    EXPECT_TRUE(recording.calls.empty());
    EXPECT_EQ(read_file("OUT.HPN"), "an earlier run");
    EXPECT_TRUE(file_exists("TR0.$WF"));
}

TEST_F(OutputPass, PortOutputDeletesNoFileOfThatName) {
    live_configuration.output_device = device_plotter;
    // For a port the output name is a device, not a file to be replaced, so a disk file that
    // happens to bear the name must be left alone.
    std::snprintf(file_names.output_file_name, sizeof file_names.output_file_name, "COM1");
    write_file("COM1", "a user's file");
    ASSERT_EQ(output_pass(), 1);
    EXPECT_TRUE(file_exists("COM1"));
}

}  // namespace
