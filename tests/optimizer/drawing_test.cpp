// Whole generated drawings through the optimizer: every stroke survives reordering, reversal
// and joining, and the index gives byte for byte the files of the linear scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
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

// Seeded random drawings are written as work files, run through the optimizer, read back and
// reduced to sorted stroke lists that no longer depend on order, direction or merging. One test
// compares the raw files of the index with those of the linear scan; the other compares strokes
// before and after each mode. The optimizer works on global state, so a run resets it first and
// releases its streams before the results are read. Generated coordinates are multiples of this
// step, so merged lines can be cut back into equal pieces.
constexpr int32_t step = 100;

// Polylines of axis and diagonal steps on a small lattice, so that many ends meet (joins) and
// many runs continue straight (the collinear pass); half-circle arcs, full circles, points and
// labels between them; two line types.
PenFiles generate(uint32_t seed, int count) {
    std::mt19937 random(seed);
    // The engine's output is fixed by the standard, unlike that of the library distributions, so a
    // seed gives the same drawing everywhere. n must be positive.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    PenFiles pen;
    for (int i = 0; i < count; ++i) {
        // Only 144 starting places exist, so hundreds of elements are bound to share some.
        Point start{below(12) * step, below(12) * step};
        int pick = below(20);
        if (pick == 0) {
            pen.add_point(start);
            continue;
        }
        if (pick == 1) {
            pen.add_label(start, {start.x + 3 * step, start.y}, "ABC");
            continue;
        }
        // Chosen once per path, so the lines within a path never differ in type.
        int8_t line_type = below(4) == 0 ? 2 : line_type_solid;
        std::vector<SegmentRecord> records;
        Point at = start;
        int segments = 1 + below(4);
        for (int s = 0; s < segments; ++s) {
            int shape = below(10);
            if (shape == 0) {
                // Half circle to the right or left, either way round.
                Point end{at.x + (below(2) ? 2 : -2) * step, at.y};
                // The ends lie two steps apart, so the halving is exact: from x 300 to 100 the
                // centre is 200.
                Point centre{(at.x + end.x) / 2, at.y};
                records.push_back(PenFiles::arc(below(2) ? segment_clockwise : segment_counter_clockwise, end, centre));
                at = end;
            } else if (shape == 1) {
                // A full circle ends where it starts, so the current point stays put.
                records.push_back(PenFiles::arc(segment_clockwise, at, {at.x + step, at.y}));
            } else {
                static const Point directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
                // The inner draw picks the range: two times in three only the four axis
                // directions, otherwise all eight.
                Point d = directions[below(below(3) == 0 ? 8 : 4)];
                int length = 1 + below(2);
                // A record holds only its end, its start being the end of the one before, so the
                // point moves first.
                at = Point{at.x + d.x * length * step, at.y + d.y * length * step};
                records.push_back(PenFiles::line(at, line_type, line_type == 2 ? 4000 : 0));
            }
        }
        pen.add_path(start, records);
    }
    return pen;
}

// What gets drawn, whatever the order and direction: unit lattice steps of straight lines (so
// that merged runs compare equal), arcs with their ends put in clockwise order, points, labels.
using Stroke = std::tuple<int, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int>;

// Reads the pen's work files from the current directory, so it must run while that directory still
// exists. Mismatches are reported without stopping, and the strokes are returned all the same.
std::vector<Stroke> strokes_of(int16_t pen, int32_t expected_count) {
    std::vector<Stroke> strokes;
    std::vector<WorkElement> elements = read_elements(pen);
    std::string segment_file = read_file("SG" + std::to_string(pen) + ".$WF");
    EXPECT_EQ(static_cast<int32_t>(elements.size()), expected_count);
    for (const WorkElement& element : elements) {
        if (element.kind == element_point) {
            // The leading number keeps the kinds apart: 0 points, 1 lines, 2 arcs, 5 labels.
            // Fields a kind does not use are zero.
            strokes.emplace_back(0, element.start.x, element.start.y, 0, 0, 0, 0, element.segment_count);
            continue;
        }
        if (element.kind == element_label) {
            // A label's offset and count must come through unchanged and its ends are not swapped.
            // For paths the offset is left out of the comparison.
            strokes.emplace_back(5, element.start.x, element.start.y, element.end.x, element.end.y,
                                 element.segment_offset, 0, element.segment_count);
            continue;
        }
        EXPECT_TRUE(element.kind == element_path || element.kind == element_reversed_path);
        // The walk below is the same for a reversed path, so the records must come in drawing
        // order from the element's start.
        std::vector<SegmentRecord> records = segments_of(segment_file, element);
        EXPECT_EQ(records.size(), element.segment_count);
        Point at = element.start;
        for (const SegmentRecord& record : records) {
            if (record.kind == segment_line) {
                int32_t dx = record.end.x - at.x;
                int32_t dy = record.end.y - at.y;
                // For axis and diagonal lines the longer side gives the number of lattice steps:
                // (0,0) to (300,300) is 3 pieces. With zero units the loop adds nothing and never
                // divides.
                int32_t units = std::max(std::abs(dx), std::abs(dy)) / step;
                EXPECT_GT(units, 0);
                // Keeps a corrupt coordinate from producing an enormous number of pieces.
                if (units > 100) {
                    ADD_FAILURE() << "a line far longer than any drawn";
                    units = 1;
                }
                for (int32_t u = 0; u < units; ++u) {
                    Point a{at.x + dx / units * u, at.y + dy / units * u};
                    Point b{at.x + dx / units * (u + 1), at.y + dy / units * (u + 1)};
                    // Ordering the ends by x, then y, makes a line drawn backwards compare equal.
                    if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
                    strokes.emplace_back(1, a.x, a.y, b.x, b.y, record.line_type, record.pattern_length, 0);
                }
            } else {
                EXPECT_TRUE(record.kind == segment_clockwise || record.kind == segment_counter_clockwise);
                Point a = at;
                Point b = record.end;
                // A counter-clockwise arc from a to b is the same curve as a clockwise one from b
                // to a. The chord angle is compared as stored, so reversal must leave it alone.
                if (record.kind == segment_counter_clockwise) std::swap(a, b);
                strokes.emplace_back(2, a.x, a.y, b.x, b.y, record.centre.x, record.centre.y, record.chord_angle);
            }
            at = record.end;
        }
        EXPECT_EQ(at, element.end) << "a path must end at its element's end";
    }
    // Duplicates are kept, so a stroke lost or drawn twice shows up as a difference.
    std::sort(strokes.begin(), strokes.end());
    return strokes;
}

class OptimizerDrawing : public ::testing::Test {
protected:
    TempDirectory directory;

    static void reset() { reset_optimizer_globals(); }
    void SetUp() override { reset(); }
    void TearDown() override { release(); }
    // Runs after each optimization and again at teardown, so closing and freeing must tolerate
    // what is already released.
    static void release() {
        close_file(element_stream);
        close_file(segment_stream);
        close_file(reorder_stream);
        free_block(segment_buffer);
    }

    // Holds copies of everything a test compares, since the next run resets the globals and the
    // directory is gone by then.
    struct Outcome {
        std::string elements;
        std::string segments;
        std::string lines;
        std::vector<Stroke> strokes;
        int32_t count = 0;
        OptimizerTotals totals;
    };

    // Runs the optimizer on the drawing in a directory of its own.
    static Outcome optimize(const PenFiles& pen, int16_t mode, bool linear_scan, uint64_t far_heap) {
        TempDirectory own;
        // The settings follow the reset so that it cannot undo them.
        reset();
        memory_figures.free_far_heap = far_heap;
        optimizer_state.linear_scan = linear_scan;
        live_configuration.optimization = mode;
        pen.write(1);
        testing::internal::CaptureStdout();
        int result = optimize_run();
        Outcome outcome;
        outcome.lines = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 1) << outcome.lines;
        // The streams must be closed before the files are read back, or output still buffered
        // would be missed.
        release();
        outcome.count = emission.pen_element_counts[1];
        outcome.elements = read_file("TR1.$WF");
        outcome.segments = read_file("SG1.$WF");
        outcome.strokes = strokes_of(1, outcome.count);
        outcome.totals = optimizer_totals;
        return outcome;
    }
};

TEST_F(OptimizerDrawing, IndexGivesTheFilesOfTheLinearScan) {
    struct Case {
        int16_t mode;
        int count;
        uint64_t far_heap;  // sets the chunk limit
    } cases[] = {
        {optimization_fast, 4500, MemoryFigures{}.free_far_heap},  // chunks of 2000
        {optimization_slow, 3000, MemoryFigures{}.free_far_heap},  // one chunk
        {optimization_slow, 3000, 23 * (100 + 700)},               // chunks of 700
    };
    // Each case gets its own drawing, and both searches run on that same one.
    uint32_t seed = 21;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", far heap " << c.far_heap);
        PenFiles pen = generate(seed++, c.count);
        Outcome indexed = optimize(pen, c.mode, false, c.far_heap);
        Outcome scanned = optimize(pen, c.mode, true, c.far_heap);
        EXPECT_EQ(indexed.elements, scanned.elements);
        EXPECT_EQ(indexed.segments, scanned.segments);
        EXPECT_EQ(indexed.lines, scanned.lines);
        if (c.mode == optimization_slow) {
            // Without any joins, equal files would say nothing about joining.
            EXPECT_GT(indexed.totals.joined_elements, 0);
        }
    }
}

TEST_F(OptimizerDrawing, EveryStrokeSurvivesEveryMode) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        PenFiles pen = generate(seed, 800);
        std::vector<Stroke> stored;
        {
            TempDirectory own;
            pen.write(1);
            // The reference comes from the files as first written, through the same reduction, so
            // both sides are normalized alike.
            stored = strokes_of(1, static_cast<int32_t>(pen.elements.size()));
        }
        for (int16_t mode : {optimization_no, optimization_fast, optimization_slow}) {
            SCOPED_TRACE(mode);
            Outcome outcome = optimize(pen, mode, false, MemoryFigures{}.free_far_heap);
            EXPECT_EQ(outcome.strokes, stored);
            if (mode == optimization_slow) {
                // Each join leaves one element fewer: 800 elements with 150 joined must leave 650.
                EXPECT_EQ(outcome.count + outcome.totals.joined_elements, static_cast<int32_t>(pen.elements.size()));
                EXPECT_GT(outcome.totals.removed_segments, 0);
            } else {
                // The other modes may reorder and reverse but not change the number of elements.
                EXPECT_EQ(outcome.count, static_cast<int32_t>(pen.elements.size()));
            }
            if (mode != optimization_no) {
                // The elements are generated in random order, so any real ordering must shorten
                // the pen-up travel.
                EXPECT_LT(outcome.totals.travel_after, outcome.totals.travel_before);
            }
        }
    }
}

}  // namespace
