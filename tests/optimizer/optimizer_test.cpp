// The optimizer on work files built byte by byte: the three modes, joins, reversal, the
// collinear pass, chunks and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawing/output_pass.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "optimizer/optimizer.h"
#include "platform/memory_figures.h"
#include "run/run_state.h"
#include "support/pen_files.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// The directory member is built before SetUp and destroyed after TearDown, so the streams are
// closed while the work files still exist. Tests that loop over cases call SetUp and TearDown
// themselves around each case, so both have to bear being run twice in a row.
class OptimizerTest : public ::testing::Test {
protected:
    TempDirectory directory;

    void SetUp() override { reset_optimizer_globals(); }
    void TearDown() override {
        // The optimizer keeps its streams and its segment buffer in globals, so they are released
        // here whatever state a run left them in, and the next case starts with none open.
        close_file(element_stream);
        close_file(segment_stream);
        close_file(reorder_stream);
        free_block(segment_buffer);
    }

    // Runs the optimizer in the mode and returns the lines it showed.
    Lines run_optimizer(int16_t mode, int expected_result = 1) {
        // The mode reaches optimize_run through the configuration, not as an argument, so it has
        // to be set after the globals are reset.
        live_configuration.optimization = mode;
        testing::internal::CaptureStdout();
        int result = optimize_run();
        std::string out = testing::internal::GetCapturedStdout();
        // Checked only once capturing has ended, because gtest prints its failures to stdout and
        // they would otherwise land in the captured text. EXPECT rather than ASSERT lets the lines
        // still be returned.
        EXPECT_EQ(result, expected_result);
        Lines lines;
        std::istringstream in(out);
        // Empty lines are dropped, so an index such as lines[1] counts only lines that carry text.
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }
};

using OptimizerRun = OptimizerTest;
using OptimizerSlow = OptimizerTest;
using OptimizerPen = OptimizerTest;

// As stored, the pen travels 300 from (0,0) to B and 100 from B's end back to A, 400 in all.
// Taking A first and then B from its end needs no travel. B is elements[0] with its record at
// offset 0, A is elements[1] at offset 21. Each call builds a new copy, so a test can call it
// again for the bytes it expects.
PenFiles two_lines_stored_backwards() {
    // B (300,0)->(100,0) stored before A (0,0)->(100,0).
    PenFiles pen;
    pen.add_path({300, 0}, {PenFiles::line({100, 0})});
    pen.add_path({0, 0}, {PenFiles::line({100, 0})});
    return pen;
}

// Pens 1 and 3 have elements and pen 2 has none, so the lines also show that a pen without
// elements gets no line. The entry at index 0 of the counts supplies the bypassed elements.
TEST_F(OptimizerRun, ModeNoTouchesNoFileAndShowsZero) {
    two_lines_stored_backwards().write(1);
    PenFiles third;
    third.add_point({7, 7});
    third.write(3);
    emission.pen_element_counts[0] = 4;
    std::string elements = read_file("TR1.$WF");
    std::string segments = read_file("SG1.$WF");

    Lines lines = run_optimizer(optimization_no);

    EXPECT_EQ(lines, (Lines{"4 elements bypassed", "Tool N 1: number of elements=    2 (Opt= 0%)",
                            "Tool N 3: number of elements=    1 (Opt= 0%)"}));
    EXPECT_EQ(read_file("TR1.$WF"), elements);
    EXPECT_EQ(read_file("SG1.$WF"), segments);
    // The other modes show "Optimization..." first; here neither that line nor a temporary file
    // may appear.
    EXPECT_FALSE(file_exists("TMP.$WF"));
    EXPECT_EQ(emission.pen_element_counts[1], 2);
}

TEST_F(OptimizerRun, FastReachesTheSecondElementAtItsEnd) {
    PenFiles pen = two_lines_stored_backwards();
    pen.write(1);
    emission.pen_element_counts[0] = 2;

    Lines lines = run_optimizer(optimization_fast);

    EXPECT_EQ(lines, (Lines{"2 elements bypassed", "Optimization...", "Tool N 1: number of elements=    2 (Opt=100%)",
                            "Total improvement: 100%"}));
    std::vector<WorkElement> written = read_elements(1);
    ASSERT_EQ(written.size(), 2u);
    // A is stored second but drawn first, so the expected order swaps the two indices.
    WorkElement a = pen.elements[1];
    WorkElement b = pen.elements[0];
    // Fast mode reverses a path by its kind alone: start, end and offset stay as stored, and the
    // segment file is not touched. Whoever reads the element has to walk its records backwards.
    b.kind = element_reversed_path;
    EXPECT_EQ(bytes_of(written[0]), bytes_of(a));
    EXPECT_EQ(bytes_of(written[1]), bytes_of(b));
    EXPECT_EQ(read_file("SG1.$WF"), pen.segment_bytes);
    EXPECT_EQ(optimizer_totals.travel_before, 400u);
    EXPECT_EQ(optimizer_totals.travel_after, 0u);
}

// A runs to (100,0), where B is reached at its end, so B is turned round and joined on: one
// element fewer. The two records, to (100,0) and to (300,0), then lie on one line and become one:
// one segment fewer.
TEST_F(OptimizerRun, SlowJoinsTouchingPathsIntoOne) {
    PenFiles pen = two_lines_stored_backwards();
    pen.write(1);

    Lines lines = run_optimizer(optimization_slow);

    EXPECT_EQ(lines, (Lines{"Optimization...", "Tool N 1: number of elements=    1 (Opt=100%)",
                            "Total improvement: 100%  (Merged: 1 lines, 1 segments)"}));
    std::vector<WorkElement> written = read_elements(1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].kind, element_path);
    EXPECT_EQ(written[0].start, (Point{0, 0}));
    EXPECT_EQ(written[0].end, (Point{300, 0}));
    EXPECT_EQ(written[0].segment_count, 1);
    // The one remaining record is appended; the earlier records stay as they were.
    EXPECT_EQ(written[0].segment_offset, 42);
    EXPECT_EQ(read_file("SG1.$WF"), pen.segment_bytes + PenFiles::encode(PenFiles::line({300, 0})));
    EXPECT_EQ(emission.pen_element_counts[1], 1);
}

// The stored order already takes the nearest element each time, with 100 of travel from (100,0) to
// (200,0). That gap also keeps slow mode from joining the two lines, so both files have to come
// out byte for byte the same.
TEST_F(OptimizerPen, StoredNearestOrderStaysAsItWas) {
    for (int16_t mode : {optimization_fast, optimization_slow}) {
        SCOPED_TRACE(mode);
        // The second mode needs fresh globals, since the first has already filled the totals and
        // counts.
        SetUp();
        PenFiles pen;
        pen.add_path({0, 0}, {PenFiles::line({100, 0})});
        pen.add_path({200, 0}, {PenFiles::line({300, 0})});
        pen.write(2);

        Lines lines = run_optimizer(mode);

        ASSERT_GE(lines.size(), 3u);
        // Index 0 is "Optimization...", because no bypassed elements are set and no line for them
        // comes before it.
        EXPECT_EQ(lines[1], "Tool N 2: number of elements=    2 (Opt= 0%)");
        EXPECT_EQ(lines[2].substr(0, 21), "Total improvement: 0%");
        EXPECT_EQ(read_file("TR2.$WF"), pen.element_bytes());
        EXPECT_EQ(read_file("SG2.$WF"), pen.segment_bytes);
        EXPECT_EQ(optimizer_totals.travel_after, optimizer_totals.travel_before);
        TearDown();
    }
}

// A new order is taken only if it is strictly shorter, so a tie keeps the stored one.
TEST_F(OptimizerPen, StoredOrderStaysWhenTheNewOneIsNotShorter) {
    // Points on a line, reached from (0,0), nearest first with ties to the one stored first.
    // As long: -100, -300, 100 is 700 like the stored order, only another. Longer: 100, 300,
    // -200 is 800, the far side left for last.
    struct Case {
        const char* name;
        std::vector<Point> points;
    } cases[] = {
        {"as long", {{-300, 0}, {-100, 0}, {100, 0}}},
        {"longer", {{-200, 0}, {100, 0}, {300, 0}}},
    };
    for (const Case& c : cases) {
        for (int16_t mode : {optimization_fast, optimization_slow}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            SetUp();
            PenFiles pen;
            for (const Point& p : c.points) pen.add_point(p);
            pen.write(1);

            Lines lines = run_optimizer(mode);

            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[1], "Tool N 1: number of elements=    3 (Opt= 0%)");
            EXPECT_EQ(read_file("TR1.$WF"), pen.element_bytes());
            // Both stored orders measure 700: 300 + 200 + 200 in the first case, 200 + 300 + 200
            // in the second.
            EXPECT_EQ(optimizer_totals.travel_before, 700u);
            // The total after the run is that of the order kept; the 800 of the rejected order
            // must not show up here.
            EXPECT_EQ(optimizer_totals.travel_after, 700u);
            EXPECT_EQ(emission.pen_element_counts[1], 3);
            TearDown();
        }
    }
}

// The first point is 50 away and is reached. The second is then exactly 99999999 further on, which
// already counts as out of reach, so the search finds no nearest element and the run returns 0
// with file and count unchanged.
TEST_F(OptimizerPen, NothingWithinReachIsReported) {
    for (int16_t mode : {optimization_fast, optimization_slow}) {
        SCOPED_TRACE(mode);
        SetUp();
        PenFiles pen;
        pen.add_point({0, 50});
        pen.add_point({0, 50 + 99999999});
        pen.write(1);

        Lines lines = run_optimizer(mode, 0);

        EXPECT_NE(std::find(lines.begin(), lines.end(), "mintr==NULL"), lines.end());
        EXPECT_EQ(read_file("TR1.$WF"), pen.element_bytes());
        EXPECT_EQ(emission.pen_element_counts[1], 2);
        TearDown();
    }
}

// An element takes 23 bytes. 100 * 23 + 22 is one byte short of room for a 101st, so after the 100
// held back the array gets 0 elements. The run must report this and return 0, not go on with an
// empty array.
TEST_F(OptimizerPen, ElementArrayTooSmallIsReported) {
    // Room for 100 elements is kept back from the far heap: nothing is left for the array.
    memory_figures.free_far_heap = 100 * 23 + 22;
    two_lines_stored_backwards().write(1);
    Lines lines = run_optimizer(optimization_fast, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "farcalloc error"), lines.end());
    EXPECT_EQ(read_file("TR1.$WF"), two_lines_stored_backwards().element_bytes());
}

TEST_F(OptimizerPen, StopRequestLeavesTheElementFileAsItWas) {
    two_lines_stored_backwards().write(1);
    reporting.error_count = 1;  // an error reported since the last progress check
    live_configuration.optimization = optimization_slow;
    testing::internal::CaptureStdout();
    // Calls optimize_pen for the one pen, without optimize_run around it, so the 0 is the result
    // of the stopped pen itself. The captured text is dropped because only the files matter here.
    EXPECT_EQ(optimize_pen(1), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file("TR1.$WF"), two_lines_stored_backwards().element_bytes());
    EXPECT_EQ(read_file("SG1.$WF"), two_lines_stored_backwards().segment_bytes);
}

// Seven records go in and five come out. The line to 300 merges into the one to 400, and 500 into
// 600. The line to 100 stays apart because the arc follows it, 400 and 500 differ in line type,
// and 600 and 700 share the type but differ in pattern length.
TEST_F(OptimizerSlow, CollinearRunsMergeButNotAcrossArcsOrLineTypes) {
    PenFiles pen;
    pen.add_point({5000, 5000});  // stored first, so that the new order is shorter
    pen.add_path({0, 0}, {PenFiles::line({100, 0}), PenFiles::arc(segment_clockwise, {200, 0}, {150, 0}),
                          PenFiles::line({300, 0}), PenFiles::line({400, 0}), PenFiles::line({500, 0}, 2, 4000),
                          PenFiles::line({600, 0}, 2, 4000), PenFiles::line({700, 0}, 2, 2000)});
    pen.write(1);
    std::size_t stored_size = pen.segment_bytes.size();

    Lines lines = run_optimizer(optimization_slow);

    EXPECT_EQ(lines.back(), "Total improvement: 53%  (Merged: 0 lines, 2 segments)");
    std::vector<WorkElement> written = read_elements(1);
    ASSERT_EQ(written.size(), 2u);
    // The path is not reversed, but its records changed, so they are appended behind the 7 * 21 =
    // 147 stored bytes and the offset moves there.
    EXPECT_EQ(written[0].segment_offset, static_cast<int32_t>(stored_size));
    EXPECT_EQ(written[0].segment_count, 5);
    std::string expected = PenFiles::encode(PenFiles::line({100, 0})) +
                           PenFiles::encode(PenFiles::arc(segment_clockwise, {200, 0}, {150, 0})) +
                           PenFiles::encode(PenFiles::line({400, 0})) +
                           PenFiles::encode(PenFiles::line({600, 0}, 2, 4000)) +
                           PenFiles::encode(PenFiles::line({700, 0}, 2, 2000));
    EXPECT_EQ(read_file("SG1.$WF").substr(stored_size), expected);
    EXPECT_EQ(written[1].kind, element_point);
}

// The path ends at (0,0), where the pen starts, so drawing it backwards saves the whole 1000 of
// travel to its start. Unlike fast mode, slow mode writes reversed records and swaps start and
// end, so the kind stays element_path.
TEST_F(OptimizerSlow, PathReachedAtItsEndIsRewrittenBackwards) {
    PenFiles pen;
    pen.add_path({1000, 0}, {PenFiles::line({1000, 500}, 3, 700),
                             PenFiles::arc(segment_clockwise, {500, 500}, {750, 500}),
                             PenFiles::arc(segment_counter_clockwise, {0, 0}, {250, 250})});
    pen.write(4);
    std::size_t stored_size = pen.segment_bytes.size();

    Lines lines = run_optimizer(optimization_slow);

    EXPECT_EQ(lines[1], "Tool N 4: number of elements=    1 (Opt=100%)");
    std::vector<WorkElement> written = read_elements(4);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].kind, element_path);
    EXPECT_EQ(written[0].start, (Point{0, 0}));
    EXPECT_EQ(written[0].end, (Point{1000, 0}));
    EXPECT_EQ(written[0].segment_offset, static_cast<int32_t>(stored_size));
    // Each record now ends where the one before it began; the arcs turn the other way round
    // their own centres.
    std::string expected = PenFiles::encode(PenFiles::arc(segment_clockwise, {500, 500}, {250, 250})) +
                           PenFiles::encode(PenFiles::arc(segment_counter_clockwise, {1000, 500}, {750, 500})) +
                           PenFiles::encode(PenFiles::line({1000, 0}, 3, 700));
    EXPECT_EQ(read_file("SG4.$WF"), pen.segment_bytes + expected);
}

TEST_F(OptimizerSlow, JoinsStopAtTheSegmentCapacity) {
    struct Case {
        uint16_t capacity;
        std::size_t elements;
        uint16_t joined;
    } cases[] = {
        {3, 1, 1},  // 2 + 1 records fit
        {2, 2, 0},  // they do not: the second is placed on its own at distance 0
        {1, 2, 0},  // the first path does not even fit the buffer alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        SetUp();
        // Records take 21 bytes and room for 200 is held back, so this leaves a buffer of exactly
        // c.capacity records. It must follow SetUp, which resets the memory figures.
        memory_figures.free_near_heap = 21 * (200 + c.capacity);
        PenFiles pen;
        pen.add_path({100, 100}, {PenFiles::line({200, 100})});
        pen.add_path({0, 0}, {PenFiles::line({100, 0}), PenFiles::line({100, 100})});
        pen.write(1);

        run_optimizer(optimization_slow);

        EXPECT_EQ(optimizer_state.segment_capacity, c.capacity);
        EXPECT_EQ(optimizer_totals.joined_elements, c.joined);
        std::vector<WorkElement> written = read_elements(1);
        ASSERT_EQ(written.size(), c.elements);
        EXPECT_EQ(emission.pen_element_counts[1], static_cast<int32_t>(c.elements));
        // In each case the path stored second is drawn first, since it starts at (0,0), and the
        // other begins where it ends. Only the buffer decides whether they become one element.
        EXPECT_EQ(written[0].start, (Point{0, 0}));
        EXPECT_EQ(written.back().end, (Point{200, 100}));
        if (c.elements == 2) {
            // Nothing was reversed or joined: both keep their records where they were.
            EXPECT_EQ(written[0].segment_offset, 21);
            EXPECT_EQ(written[1].segment_offset, 0);
            EXPECT_EQ(read_file("SG1.$WF"), pen.segment_bytes);
        } else {
            // Both corners are right angles, so the collinear pass removes nothing and all 2 + 1
            // records remain.
            EXPECT_EQ(written[0].segment_count, 3);
        }
        TearDown();
    }
}

// The three records are collinear and would merge into one, but with a buffer of two the path
// cannot be loaded. It is still moved ahead of the point, with its element and its records
// unchanged.
TEST_F(OptimizerSlow, PathLongerThanTheBufferIsWrittenAsItIs) {
    memory_figures.free_near_heap = 21 * (200 + 2);
    PenFiles pen;
    pen.add_point({900, 900});
    pen.add_path({0, 0}, {PenFiles::line({100, 0}), PenFiles::line({200, 0}), PenFiles::line({300, 0})});
    pen.write(1);

    run_optimizer(optimization_slow);

    std::vector<WorkElement> written = read_elements(1);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(bytes_of(written[0]), bytes_of(pen.elements[1]));
    EXPECT_EQ(read_file("SG1.$WF"), pen.segment_bytes);
    EXPECT_EQ(optimizer_totals.removed_segments, 0);
}

TEST_F(OptimizerPen, ChunksCarryTheCurrentPointButNotThePath) {
    // Far heap for chunks of two elements.
    struct Case {
        int16_t mode;
        bool small_chunks;
        std::vector<Point> starts;  // of the written elements, in order
    } cases[] = {
        // From the end of the first chunk at (1100,0) the second chunk's nearest is the path at
        // (1100,500); reset to (0,0) it would have been the one at (0,500).
        {optimization_fast, true, {{10, 0}, {1000, 0}, {1100, 500}, {0, 500}}},
        {optimization_fast, false, {{10, 0}, {0, 500}, {1100, 500}, {1000, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.small_chunks);
        SetUp();
        // Room for 100 elements is held back, so 102 * 23 bytes leave chunks of two. The first
        // chunk is then the paths at (1000,0) and (10,0), whatever lies nearer in the second.
        if (c.small_chunks) memory_figures.free_far_heap = 23 * (100 + 2);
        PenFiles pen;
        pen.add_path({1000, 0}, {PenFiles::line({1100, 0})});
        pen.add_path({10, 0}, {PenFiles::line({20, 0})});
        pen.add_path({0, 500}, {PenFiles::line({0, 600})});
        pen.add_path({1100, 500}, {PenFiles::line({1100, 600})});
        pen.write(1);

        run_optimizer(c.mode);

        std::vector<Point> starts;
        // Fast mode keeps the stored start of a reversed path, so these points name the element,
        // not the end it was reached at. In one chunk, (1100,500) is reached from (0,600) at its
        // end (1100,600), 1100 away.
        for (const WorkElement& element : read_elements(1)) starts.push_back(element.start);
        EXPECT_EQ(starts, c.starts);
        TearDown();
    }
}

// Every path starts where the one before it ends. In chunks of two the first two join, and the
// third stays an element of its own although it lies at distance 0; in a single chunk all three
// become one. The stored travel is already 0, so joins are written even where no travel is saved.
TEST_F(OptimizerSlow, JoinsNeverSpanTwoChunks) {
    struct Case {
        uint64_t far_heap;
        std::size_t elements;
        uint16_t joined;
    } cases[] = {
        {23 * (100 + 2), 2, 1},
        {MemoryFigures{}.free_far_heap, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        SetUp();
        memory_figures.free_far_heap = c.far_heap;
        PenFiles pen;
        pen.add_path({0, 0}, {PenFiles::line({100, 0})});
        pen.add_path({100, 0}, {PenFiles::line({100, 50})});
        pen.add_path({100, 50}, {PenFiles::line({200, 50})});
        pen.write(1);

        run_optimizer(optimization_slow);

        EXPECT_EQ(read_elements(1).size(), c.elements);
        EXPECT_EQ(optimizer_totals.joined_elements, c.joined);
        EXPECT_EQ(emission.pen_element_counts[1], static_cast<int32_t>(c.elements));
        TearDown();
    }
}

}  // namespace

// The number of joins has to exceed 65535, or a count cut to sixteen bits would look right: 65536
// would show as 0.
TEST_F(OptimizerSlow, MergedCountsBeyondSixteenBitsAreShownWhole) {
    // A zig-zag of 70 001 touching strokes: no point is collinear, every stroke joins the path
    // before it until a path holds as many segments as the buffer does.
    PenFiles pen;
    const int strokes = 70001;
    for (int i = 0; i < strokes; ++i)
        pen.add_path({i * 10, (i % 2) * 10}, {PenFiles::line({(i + 1) * 10, ((i + 1) % 2) * 10})});
    pen.write(1);
    emission.pen_element_counts[1] = strokes;

    Lines lines = run_optimizer(optimization_slow);

    ASSERT_FALSE(lines.empty());
    // How many paths remain depends on the buffer's capacity, so the expected number of joins is
    // worked out from the count the run leaves, not fixed.
    int32_t left = emission.pen_element_counts[1];
    ASSERT_GT(left, 0);
    std::string merged = "(Merged: " + std::to_string(strokes - left) + " lines, 0 segments)";
    EXPECT_GT(strokes - left, 65535);
    EXPECT_NE(lines.back().find(merged), std::string::npos) << lines.back();
}
