// Segment records wait in memory on their way to the segment file and go out in blocks; these
// cases check that every record still lands in its pen's file, in order, and that the offsets
// of the elements count the records that were still waiting.
#include <gtest/gtest.h>

#include <string>

#include "drawing/work_files.h"
#include "drawing_support.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

class WorkFilesPendingSegments : public ::testing::Test {
protected:
    void SetUp() override {
        reset_drawing_state();
        for (int pen = 1; pen < pen_entry_count; ++pen)
            pen_table.entries[pen].output_pen = static_cast<int8_t>(pen);
        reset_emission_for_run();
    }
    void TearDown() override {
        close_file(element_stream);
        close_file(segment_stream);
    }

    // A path of n unit steps to the right from (x, 0).
    static void path(int32_t x, int n) {
        emission.current_point = Point{x, 0};
        ASSERT_EQ(begin_element(), 1);
        for (int i = 1; i <= n; ++i) {
            emission.current_point = Point{x + i, 0};
            ASSERT_EQ(emit_segment(segment_line), 1);
        }
        ASSERT_EQ(end_element(), 1);
    }
    static std::string file(const char* name) { return pen_file_bytes(name); }
    static Point end_of_record(const std::string& bytes, std::size_t index) { return segment_at(bytes, index).end; }

    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(WorkFilesPendingSegments, APathLongerThanTheWaitingRoomKeepsEveryRecordInOrder) {
    const int long_path = static_cast<int>(pending_segment_capacity / segment_record_size) * 2 + 17;
    select_input_pen(2);
    path(0, long_path);
    path(100000, 3);

    std::string elements = file("TR2.$WF");
    ASSERT_EQ(elements.size(), 2 * element_record_size);
    EXPECT_EQ(element_at(elements, 0).segment_offset, 0);
    EXPECT_EQ(element_at(elements, 0).segment_count, long_path);
    EXPECT_EQ(element_at(elements, 1).segment_offset, static_cast<int32_t>(long_path * segment_record_size));

    std::string segments = file("SG2.$WF");
    ASSERT_EQ(segments.size(), static_cast<std::size_t>(long_path + 3) * segment_record_size);
    for (int i = 0; i < long_path; ++i) ASSERT_EQ(end_of_record(segments, i), (Point{i + 1, 0})) << i;
    EXPECT_EQ(end_of_record(segments, long_path), (Point{100001, 0}));
    EXPECT_EQ(end_of_record(segments, long_path + 2), (Point{100003, 0}));
}

TEST_F(WorkFilesPendingSegments, EachPenGetsItsOwnRecordsAcrossPenChanges) {
    select_input_pen(1);
    path(0, 2);
    select_input_pen(3);
    path(10, 1);
    select_input_pen(1);
    path(20, 4);

    std::string first_pen = file("SG1.$WF");
    ASSERT_EQ(first_pen.size(), 6 * segment_record_size);
    EXPECT_EQ(end_of_record(first_pen, 1), (Point{2, 0}));
    EXPECT_EQ(end_of_record(first_pen, 2), (Point{21, 0}));
    EXPECT_EQ(element_at(file("TR1.$WF"), 1).segment_offset, static_cast<int32_t>(2 * segment_record_size));
    std::string third_pen = file("SG3.$WF");
    ASSERT_EQ(third_pen.size(), segment_record_size);
    EXPECT_EQ(end_of_record(third_pen, 0), (Point{11, 0}));
}

TEST_F(WorkFilesPendingSegments, AnElementBegunWhileRecordsWaitStartsAfterThem) {
    // A reader that begins an element while one is still open (the pen stays down across the
    // change) gets an offset behind the open element's records.
    select_input_pen(4);
    emission.current_point = Point{0, 0};
    ASSERT_EQ(begin_element(), 1);
    emission.current_point = Point{5, 5};
    ASSERT_EQ(emit_segment(segment_line), 1);
    ASSERT_EQ(emit_segment(segment_line), 1);
    ASSERT_EQ(begin_element(), 1);
    EXPECT_EQ(emission.element_being_built.segment_offset, static_cast<int32_t>(2 * segment_record_size));
    EXPECT_EQ(file("SG4.$WF").size(), 2 * segment_record_size);
}

}  // namespace
