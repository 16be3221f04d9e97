// The roads of reading a pen's segment file back: held in memory, through the window that
// follows the reads, or partly each way. Whichever road, the output pass draws the same.
#include "drawing/segment_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "drawing/label_strokes.h"
#include "drawing_support.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

using Calls = std::vector<std::string>;

// Labels go through read_label_block here, so the recorded call carries the characters the reader
// delivered as well as the position. A failed read returns 0 without recording anything, and the
// pass sees the label as failed.
int reading_write_label() {
    LabelAttributes attributes;
    std::vector<uint8_t> text;
    if (!read_label_block(attributes, text)) return 0;
    return record_call("label " + point_text(emission.element_being_built.start) + " " +
                       std::string(text.begin(), text.end()));
}

// The recording row, with labels that read their text block.
const FormatDriver label_reading_driver = {
    recording_read_input, recording_begin_output, recording_begin_pen,
    reading_write_label,  recording_write_point,  recording_move_pen_down,
    recording_pen_up,     recording_draw_segment, recording_end_output, recording_output_unit,
};

// The centre is added for arcs only. For a line whatever centre the caller passes is left out of
// the text, so callers may hand over an empty Point.
std::string draw_call(uint8_t state, const Point& end, const Point& centre) {
    std::string call = "draw " + std::to_string(state) + " " + point_text(end);
    if (state != segment_line) call += " c " + point_text(centre);
    return call;
}

// A pen of paths (some to be drawn backwards, some with arcs), labels and points, its elements
// stored in a shuffled order as an optimizer leaves them, and the calls the pass must make.
struct ShuffledPen {
    // The images of the two files. Elements are joined in shuffled order, segments in the order
    // they were generated, so reading the elements in turn jumps back and forth in the segment
    // bytes.
    std::string elements;
    std::string segments;
    int32_t count = 0;
    Calls expected;

    // The same seed and size give the same pen on each construction with the same library, so a
    // failure can be repeated. Each element is built together with the calls it should cause.
    explicit ShuffledPen(uint32_t seed, int size) {
        std::mt19937 random(seed);
        // Gives 0 to n - 1, so n must be above zero.
        auto below = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        std::vector<std::pair<std::string, Calls>> parts;
        for (int i = 0; i < size; ++i) {
            WorkElement element;
            // Taken before this element's bytes are appended: it is where they will begin. The
            // offset stays right after the shuffle because the segment bytes themselves are not
            // moved.
            element.segment_offset = static_cast<int32_t>(segments.size());
            element.start = Point{below(8000) - 4000, below(8000) - 4000};
            Calls calls;
            // Of ten values, 0 makes a point, 1 a label, 2 a reversed path and the other seven a
            // forward path.
            int pick = below(10);
            if (pick == 0) {
                // A point appends nothing to the segment bytes although its count is 1, so the
                // next element generated gets the same offset.
                element.kind = element_point;
                element.end = element.start;
                element.segment_count = 1;
                calls.push_back("point " + point_text(element.start));
            } else if (pick == 1) {
                std::string text;
                // Counting from below(12) down to 0 inclusive gives 1 to 12 letters; the text is
                // never empty.
                for (int c = below(12); c >= 0; --c) text += static_cast<char>('A' + below(26));
                element.kind = element_label;
                element.end = element.start;
                // For a label the count is the length of the text alone. The attribute bytes that
                // come first in the block are not included.
                element.segment_count = static_cast<uint16_t>(text.size());
                segments += std::string(label_attribute_bytes, '\x02') + text;
                calls.push_back("label " + point_text(element.start) + " " + text);
            } else {
                std::vector<SegmentRecord> records;
                Point at = element.start;
                // One to five records, joined end to start: the end of one is kept in at as the
                // start of the next.
                for (int s = below(5); s >= 0; --s) {
                    Point end{at.x + below(400) - 200, at.y + below(400) - 200};
                    records.push_back(below(4) == 0 ? arc_to(below(2) ? segment_clockwise : segment_counter_clockwise,
                                                              end.x, end.y, at.x, end.y)
                                                    : line_to(end.x, end.y));
                    at = end;
                }
                for (const SegmentRecord& record : records) segments += segment_bytes(record);
                // The end is stored for both directions, since a reversed path puts its pen down
                // there.
                element.end = at;
                element.segment_count = static_cast<uint16_t>(records.size());
                element.kind = pick == 2 ? element_reversed_path : element_path;
                if (element.kind == element_path) {
                    calls.push_back("down " + point_text(element.start));
                    for (const SegmentRecord& record : records)
                        calls.push_back(draw_call(record.kind, record.end, record.centre));
                } else {
                    // Backwards, the pen goes down at the stored end and the records are taken
                    // last to first. A path from A with records to B and C gives down C, draw to
                    // B, draw to A.
                    calls.push_back("down " + point_text(element.end));
                    for (std::size_t k = records.size(); k-- > 0;) {
                        // An arc run from its other end turns the other way about the same centre,
                        // so clockwise and counter-clockwise change places.
                        uint8_t state = records[k].kind == segment_line ? segment_line
                                        : records[k].kind == segment_clockwise ? segment_counter_clockwise
                                                                               : segment_clockwise;
                        // A record holds only its own end. Its start is the end of the record
                        // before, or the element's start for the first record.
                        Point end = k > 0 ? records[k - 1].end : element.start;
                        calls.push_back(draw_call(state, end, records[k].centre));
                    }
                }
                calls.push_back("up");
            }
            // The element's bytes and its calls stay in one pair, so the shuffle cannot part them
            // and the expected calls follow the stored order.
            parts.emplace_back(element_bytes(element), calls);
        }
        std::shuffle(parts.begin(), parts.end(), random);
        expected = {"begin_output", "begin_pen 1 size 0"};
        for (const auto& part : parts) {
            elements += part.first;
            expected.insert(expected.end(), part.second.begin(), part.second.end());
        }
        expected.push_back("end_output");
        count = static_cast<int32_t>(parts.size());
    }

    // Writes the files of pen 1 and sets its element count in the shared emission state. The test
    // calls it after set_up for each road.
    void store() const {
        write_file("TR1.$WF", elements);
        write_file("SG1.$WF", segments);
        emission.pen_element_counts[1] = count;
    }
};

// The members are built before SetUp and destroyed after TearDown, so the temporary directory is
// still there when end_segment_reading runs.
class SegmentReading : public ::testing::Test {
protected:
    void SetUp() override { set_up(); }
    void TearDown() override { end_segment_reading(); }

    // Separate from SetUp so that tests looping over several budgets can begin again for each one.
    static void set_up() {
        set_up_output_pass_test();
        output_driver_override = &label_reading_driver;
    }

    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(SegmentReading, EveryRoadGivesTheSameStrokes) {
    const ShuffledPen pen(15, 3000);
    // Keeps the pen large against the 700-byte budget below, which can then cover only a small
    // part of the segment bytes.
    ASSERT_GT(pen.segments.size(), 40000u);
    struct Road {
        const char* name;
        int16_t optimization;
        uint64_t budget;
    } roads[] = {
        {"in file order through the window", optimization_no, MemoryFigures{}.segment_file_budget},
        {"held whole", optimization_fast, MemoryFigures{}.segment_file_budget},
        {"through the window only", optimization_fast, 0},
        {"a few records held, the rest through the window", optimization_fast, 700},
        {"Slow's room per element held", optimization_slow, 0},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        set_up();
        live_configuration.optimization = road.optimization;
        memory_figures.segment_file_budget = road.budget;
        pen.store();
        ASSERT_EQ(output_pass(), 1) << lines.output();
        EXPECT_EQ(recording.calls, pen.expected);
        // The block of held records must be given back by the end of the pass, whichever road was
        // taken.
        EXPECT_EQ(segment_reader.held.block, nullptr);
    }
}

TEST_F(SegmentReading, PathsLongerThanTheCapacityAreReadInPieces) {
    // Two pieces: the first as large as the window, the second the rest.
    const int records = 50000;
    std::vector<SegmentRecord> path;
    // No two records share an end: record 1 goes to 1,0, record 5000 to 0,1 and record 49932 to
    // 4932,9. A record skipped or read twice therefore shows up as a wrong point.
    for (int i = 1; i <= records; ++i) path.push_back(line_to(i % 5000, i / 5000));
    for (uint64_t budget : {MemoryFigures{}.segment_file_budget, uint64_t{0}}) {
        SCOPED_TRACE(budget);
        set_up();
        live_configuration.optimization = optimization_fast;
        memory_figures.segment_file_budget = budget;
        memory_figures.free_near_heap = 21 * (200 + 10);
        PenFiles pen;
        pen.add_path({0, 0}, path);
        pen.write(1);
        ASSERT_EQ(output_pass(), 1) << lines.output();
        // begin_output, begin_pen and down, then one draw for each record, then up and end_output:
        // 50005 calls.
        ASSERT_EQ(recording.calls.size(), 2u + 1 + records + 1 + 1);
        // Call 2 is the pen going down, so record i is call 2 + i. The samples are the first
        // record, three neighbours far along the path, and the last.
        for (int i : {1, 49931, 49932, 49933, records}) {
            EXPECT_EQ(recording.calls[2 + static_cast<std::size_t>(i)], draw_call(segment_line, path[i - 1].end, {}));
        }
    }
}

TEST_F(SegmentReading, RecordsPastTheEndOfTheFileAreAReadErrorOnEveryRoad) {
    for (uint64_t budget : {MemoryFigures{}.segment_file_budget, uint64_t{0}}) {
        SCOPED_TRACE(budget);
        set_up();
        live_configuration.optimization = optimization_fast;
        memory_figures.segment_file_budget = budget;
        PenFiles pen;
        pen.add_path({0, 0}, {line_to(10, 0), line_to(10, 10)});
        // Leaves the first record whole and five bytes of the second, while the element still
        // counts two.
        pen.segment_bytes.resize(segment_record_size + 5);
        pen.write(1);
        // A fresh capture for each budget, so the message from the first cannot satisfy the check
        // on the second.
        LineAnswers own;
        EXPECT_EQ(output_pass(), 0);
        EXPECT_NE(own.output().find("SG1.$WF: Read error"), std::string::npos) << own.output();
    }
}

}  // namespace
