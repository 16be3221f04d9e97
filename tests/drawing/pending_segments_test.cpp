// Segment records wait in memory on their way to the segment file and go out in blocks; these
// cases check that every record still lands in its pen's file, in order, and that the offsets
// of the elements count the records that were still waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    void TearDown() override { close_pen_files(); }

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

TEST_F(WorkFilesPendingSegments, PensDrawnInTurnKeepFewFilesOpenAndEveryRecordInItsPen) {
    // More pens than stay open at once: the pair least recently drawn is closed for another,
    // and reopened for appending when its pen draws again.
    auto open_descriptors = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
        return count;
    };
    const std::size_t before = open_descriptors();
    std::size_t most = before;
    for (int round = 0; round < 3; ++round) {
        for (int16_t pen : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 12, 11}) {
            select_input_pen(pen);
            path(pen * 1000 + round * 10, round + 1);
            most = std::max(most, open_descriptors());
        }
    }
    EXPECT_LE(most, before + 2 * (parked_pen_pairs + 1)) << most << " " << before;
    ASSERT_EQ(close_pen_files(), 1);
    EXPECT_EQ(open_descriptors(), before);
    for (int pen = 1; pen <= 12; ++pen) {
        SCOPED_TRACE(pen);
        const int stretches = pen <= 2 || pen >= 11 ? 2 : 1;  // paths per round
        std::string elements = read_file("TR" + std::to_string(pen) + ".$WF");
        std::string segments = read_file("SG" + std::to_string(pen) + ".$WF");
        ASSERT_EQ(elements.size(), 3u * stretches * element_record_size);
        ASSERT_EQ(segments.size(), static_cast<std::size_t>(stretches * (1 + 2 + 3)) * segment_record_size);
        std::size_t record = 0;
        for (std::size_t n = 0; n < 3u * stretches; ++n) {
            int round = static_cast<int>(n) / stretches;
            WorkElement element = element_at(elements, n);
            EXPECT_EQ(element.segment_offset, static_cast<int32_t>(record * segment_record_size));
            EXPECT_EQ(element.start, (Point{pen * 1000 + round * 10, 0}));
            EXPECT_EQ(end_of_record(segments, record + round), (Point{pen * 1000 + round * 10 + round + 1, 0}));
            record += static_cast<std::size_t>(round) + 1;
        }
    }
}

TEST_F(WorkFilesPendingSegments, ElementsAndBlocksBeyondTheirWaitingRoomsKeepTheirOrder) {
    // More elements than wait at once, and a block longer than the records' waiting room
    // between two of them: it follows the records before it, and the offsets count it.
    const int elements = static_cast<int>(pending_element_capacity / element_record_size) * 2 + 5;
    select_input_pen(3);
    for (int i = 0; i < elements; ++i) {
        path(i * 10, 1);
        if (i == 100) {
            emission.current_point = Point{0, 0};
            ASSERT_EQ(begin_element(), 1);
            std::string block(pending_segment_capacity + 7, 'L');
            ASSERT_EQ(write_segment_bytes(block.data(), block.size()), 1);
            emission.element_being_built.kind = element_label;
            ASSERT_EQ(write_element(), 1);
        }
    }
    std::string written = file("TR3.$WF");
    std::string segments = file("SG3.$WF");
    ASSERT_EQ(written.size(), static_cast<std::size_t>(elements + 1) * element_record_size);
    const std::size_t block_length = pending_segment_capacity + 7;
    ASSERT_EQ(segments.size(), static_cast<std::size_t>(elements) * segment_record_size + block_length);
    for (int i = 0, n = 0; i < elements; ++i, ++n) {
        if (i == 101) {
            WorkElement label = element_at(written, static_cast<std::size_t>(n++));
            EXPECT_EQ(label.segment_offset, static_cast<int32_t>(101 * segment_record_size));
            EXPECT_EQ(segments.substr(label.segment_offset, block_length), std::string(block_length, 'L'));
        }
        WorkElement element = element_at(written, static_cast<std::size_t>(n));
        ASSERT_EQ(element.start, (Point{i * 10, 0})) << i;
        std::size_t offset = static_cast<std::size_t>(i) * segment_record_size + (i > 100 ? block_length : 0);
        ASSERT_EQ(element.segment_offset, static_cast<int32_t>(offset)) << i;
        ASSERT_EQ(end_of_record(segments.substr(offset), 0), (Point{i * 10 + 1, 0})) << i;
    }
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
