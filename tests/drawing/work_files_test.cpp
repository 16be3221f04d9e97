/*
 * Pins the byte layout of element and segment records, drives the emitters into real pen work
 * files, and checks the direction and rounding helpers. A drawing test selects a pen, sets
 * emission.current_point, begins an element, emits segments and ends the element, then reads
 * elements from the pen's TR file and segments from its SG file. The emitters work on global
 * state, so the fixture resets it before each of its tests and closes both streams afterwards. An
 * arc's centre must be in segment_being_built before the segment is emitted.
 */
#include "drawing/work_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "drawing_support.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

std::string hex(const uint8_t* bytes, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

TEST(WorkFilesRecords, ElementIsTwentyThreeLittleEndianBytes) {
    WorkElement element;
    element.segment_offset = 0x01020304;
    element.start = Point{-2, 0x11223344};
    element.end = Point{1000, -1000};
    element.segment_count = 0xABCD;
    element.kind = element_reversed_path;
    uint8_t bytes[element_record_size];
    encode_element(element, bytes);
    // Offset, start, end, count and kind take 4 + 8 + 8 + 2 + 1 = 23 bytes. Numbers have their
    // lowest byte first and negatives are two's complement: 1000 is E8030000, -1000 is 18FCFFFF.
    EXPECT_EQ(hex(bytes, sizeof bytes),
              "04030201" "FEFFFFFF" "44332211" "E8030000" "18FCFFFF" "CDAB" "02");

    WorkElement back = decode_element(bytes);
    EXPECT_EQ(back.segment_offset, element.segment_offset);
    EXPECT_EQ(back.start, element.start);
    EXPECT_EQ(back.end, element.end);
    EXPECT_EQ(back.segment_count, element.segment_count);
    EXPECT_EQ(back.kind, element.kind);
}

TEST(WorkFilesRecords, SegmentIsTwentyOneLittleEndianBytes) {
    SegmentRecord record;
    record.kind = segment_counter_clockwise;
    record.end = Point{0x7FFFFFFF, -1};
    record.centre = Point{256, -256};
    record.line_type = -4;
    record.chord_angle = 200;
    record.pattern_length = 65500;
    uint8_t bytes[segment_record_size];
    encode_segment(record, bytes);
    // The two single-byte numbers differ in sign: FC must come back as -4, so the line type is
    // signed, while C8 must come back as 200, so the chord angle is not. 65500 is 0xFFDC and needs
    // an unsigned 16-bit field.
    EXPECT_EQ(hex(bytes, sizeof bytes),
              "03" "FFFFFF7F" "FFFFFFFF" "00010000" "00FFFFFF" "FC" "C8" "DCFF");

    SegmentRecord back = decode_segment(bytes);
    EXPECT_EQ(back.kind, record.kind);
    EXPECT_EQ(back.end, record.end);
    EXPECT_EQ(back.centre, record.centre);
    EXPECT_EQ(back.line_type, -4);
    EXPECT_EQ(back.chord_angle, 200);
    EXPECT_EQ(back.pattern_length, 65500);
}

// The emitters with real work files, as a reader drives them.
class WorkFilesEmission : public ::testing::Test {
protected:
    // Maps each input pen from 1 up to the output pen of the same number, so a test's pen number
    // is also its file number unless the test changes the table.
    void SetUp() override {
        reset_drawing_state();
        for (int pen = 1; pen < pen_entry_count; ++pen) pen_table.entries[pen].output_pen = static_cast<int8_t>(pen);
        reset_emission_for_run();
    }
    void TearDown() override {
        close_file(element_stream);
        close_file(segment_stream);
    }
    void move_to(int32_t x, int32_t y) { emission.current_point = Point{x, y}; }
    // A failed ASSERT in this and the other helpers leaves only the helper, not the test that
    // called it.
    void pen_down_at(int32_t x, int32_t y) {
        move_to(x, y);
        ASSERT_EQ(begin_element(), 1);
    }
    // The segment takes its end from emission.current_point, so the move has to come before the
    // emit.
    void line_to(int32_t x, int32_t y) {
        move_to(x, y);
        ASSERT_EQ(emit_segment(segment_line), 1);
    }
    void pen_up() {
        // The readers turn a pen-down without movement into a point.
        if (emission.element_being_built.segment_count == 0) {
            // The count of 1 keeps end_element from dropping the element as empty. No segment
            // record stands behind it, so the segment file does not grow.
            emission.element_being_built.segment_count = 1;
            emission.element_being_built.kind = element_point;
        }
        ASSERT_EQ(end_element(), 1);
    }
    static std::string file(const char* name) { return pen_file_bytes(name); }

    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(WorkFilesEmission, PenDownAndUpInPlaceIsOnePoint) {
    select_input_pen(3);
    pen_down_at(100, 200);
    pen_up();
    EXPECT_EQ(emission.pen_element_counts[3], 1);
    EXPECT_EQ(emission.total_element_count, 1);
    std::string elements = file("TR3.$WF");
    ASSERT_EQ(elements.size(), element_record_size);
    WorkElement point = element_at(elements, 0);
    EXPECT_EQ(point.kind, element_point);
    EXPECT_EQ(point.segment_count, 1);
    EXPECT_EQ(point.start, (Point{100, 200}));
    EXPECT_EQ(point.end, point.start);
    EXPECT_EQ(file("SG3.$WF").size(), 0u);
    // A one-point drawing has extents of zero size.
    EXPECT_EQ(emission.extents.xmin, 100);
    EXPECT_EQ(emission.extents.xmax, 100);
    EXPECT_EQ(emission.extents.ymin, 200);
    EXPECT_EQ(emission.extents.ymax, 200);
}

TEST_F(WorkFilesEmission, PenChangeBeforeMovementWritesNothing) {
    select_input_pen(2);
    pen_down_at(10, 10);
    ASSERT_EQ(end_element(), 1);  // ended by the reader as a plain path without segments
    select_input_pen(4);
    pen_down_at(10, 10);
    line_to(20, 10);
    ASSERT_EQ(end_element(), 1);
    // An element that ends with a count of zero is dropped, though end_element still returns 1.
    // Pen 2 gets neither a record nor a count.
    EXPECT_EQ(emission.pen_element_counts[2], 0);
    EXPECT_EQ(emission.pen_element_counts[4], 1);
    EXPECT_EQ(emission.total_element_count, 1);
    EXPECT_EQ(file("TR2.$WF").size(), 0u);
}

TEST_F(WorkFilesEmission, TwoStretchesOfOnePenAppendInReadingOrder) {
    select_input_pen(5);
    pen_down_at(0, 0);
    line_to(100, 0);
    line_to(100, 100);
    ASSERT_EQ(end_element(), 1);
    select_input_pen(6);
    pen_down_at(7, 7);
    line_to(8, 8);
    ASSERT_EQ(end_element(), 1);
    select_input_pen(5);
    pen_down_at(500, 500);
    line_to(600, 500);
    ASSERT_EQ(end_element(), 1);

    EXPECT_EQ(emission.pen_element_counts[5], 2);
    EXPECT_EQ(emission.pen_element_counts[6], 1);
    std::string elements = file("TR5.$WF");
    ASSERT_EQ(elements.size(), 2 * element_record_size);
    WorkElement first = element_at(elements, 0);
    WorkElement second = element_at(elements, 1);
    EXPECT_EQ(first.segment_offset, 0);
    EXPECT_EQ(first.segment_count, 2);
    EXPECT_EQ(first.end, (Point{100, 100}));
    // Offsets count bytes in this pen's own segment file: two records of 21 bytes put the second
    // element's at 42. Pen 6's segment, drawn in between, goes to another file and does not move
    // it.
    EXPECT_EQ(second.segment_offset, static_cast<int32_t>(2 * segment_record_size));
    EXPECT_EQ(second.start, (Point{500, 500}));
    EXPECT_EQ(second.end, (Point{600, 500}));
    EXPECT_EQ(second.kind, element_path);

    std::string segments = file("SG5.$WF");
    ASSERT_EQ(segments.size(), 3 * segment_record_size);
    SegmentRecord last = segment_at(segments, 2);
    EXPECT_EQ(last.kind, segment_line);
    EXPECT_EQ(last.end, (Point{600, 500}));
    EXPECT_EQ(last.line_type, line_type_solid);
}

TEST_F(WorkFilesEmission, SegmentsCarryTheLineTypeAndPatternInForce) {
    // Both values are taken from the emission state, not passed to emit_segment, so they must be
    // set before the line is drawn.
    emission.current_line_type = -3;
    emission.current_pattern_length = 4000;
    select_input_pen(1);
    pen_down_at(0, 0);
    line_to(10, 0);
    ASSERT_EQ(end_element(), 1);
    std::string segments = file("SG1.$WF");
    ASSERT_EQ(segments.size(), segment_record_size);
    SegmentRecord record = segment_at(segments, 0);
    EXPECT_EQ(record.line_type, -3);
    EXPECT_EQ(record.pattern_length, 4000);
}

TEST_F(WorkFilesEmission, QuarterArcWidensExtentsByItsWholeCircle) {
    select_input_pen(1);
    pen_down_at(1000, 0);
    emission.segment_being_built.centre = Point{0, 0};
    emission.segment_being_built.chord_angle = 5;
    move_to(0, 1000);
    ASSERT_EQ(emit_segment(segment_counter_clockwise), 1);
    ASSERT_EQ(end_element(), 1);
    // The radius is 1000 around (0, 0), so the whole circle gives -1000 to 1000 on both axes,
    // although the arc from (1000, 0) to (0, 1000) stays in the first quadrant.
    EXPECT_EQ(emission.extents.xmin, -1000);
    EXPECT_EQ(emission.extents.ymin, -1000);
    EXPECT_EQ(emission.extents.xmax, 1000);
    EXPECT_EQ(emission.extents.ymax, 1000);
    EXPECT_EQ(emission.current_point, (Point{0, 1000}));
}

TEST_F(WorkFilesEmission, ArcNearThePlaneEdgeStopsItsExtentsAtTheEdge) {
    // Centre and radius of about 1.29e9 each: the square's far corners lie beyond 32 bits.
    select_input_pen(1);
    pen_down_at(0, 1291237942);
    emission.segment_being_built.centre = Point{1291237942, 1291237942};
    move_to(1291237942, 0);
    ASSERT_EQ(emit_segment(segment_clockwise), 1);
    // Centre plus radius is 2582475884, above INT32_MAX (2147483647), so the edge is held there
    // instead of wrapping to a negative number. Centre minus radius is exactly 0.
    EXPECT_EQ(emission.extents.xmax, INT32_MAX);
    EXPECT_EQ(emission.extents.ymax, INT32_MAX);
    EXPECT_EQ(emission.extents.xmin, 0);
    EXPECT_EQ(emission.extents.ymin, 0);
}

TEST_F(WorkFilesEmission, ElementsOfNoSelectedPenAreNotWritten) {
    // With the pen set directly to -1 the element calls still return 1: drawing goes on, but
    // nothing is counted and no file is created.
    emission.current_output_pen = -1;
    pen_down_at(0, 0);
    line_to(50, 50);
    ASSERT_EQ(end_element(), 1);
    EXPECT_EQ(emission.total_element_count, 0);
    EXPECT_FALSE(file_exists("TR-1.$WF"));
    EXPECT_FALSE(file_exists("SG-1.$WF"));
    // The drawing's extents still take them in, as any other emitted point.
    EXPECT_EQ(emission.extents.xmax, 50);
}

TEST_F(WorkFilesEmission, BypassedPenFillsTheFilesOfPenZero) {
    // Output pen 0 has files of its own, unlike -1, and is counted at index 0.
    pen_table.entries[2].output_pen = 0;
    select_input_pen(2);
    pen_down_at(0, 0);
    line_to(5, 5);
    ASSERT_EQ(end_element(), 1);
    EXPECT_EQ(emission.current_output_pen, 0);
    EXPECT_EQ(emission.pen_element_counts[0], 1);
    EXPECT_EQ(file("TR0.$WF").size(), element_record_size);
}

TEST_F(WorkFilesEmission, RefusedMappingWritesNothing) {
    input_pen_range = PenRange{1, 6};
    select_input_pen(7);
    move_to(1, 1);
    // Pen 7 lies outside the range 1 to 6, so selecting it leaves the output pen at -1 and
    // begin_element returns 0, where a pen set directly to -1 gives 1.
    EXPECT_EQ(begin_element(), 0);
    EXPECT_EQ(emission.current_output_pen, -1);
    EXPECT_FALSE(file_exists("TR7.$WF"));
}

TEST_F(WorkFilesEmission, PathLongerThanItsCountGoesOnAsANewPath) {
    select_input_pen(1);
    pen_down_at(0, 0);
    const int32_t segments = 70000;
    // The count field holds 16 bits, so at 65535 segments the path must be closed and a new one
    // begun at its end. Here 70000 lines split into 65535 and 4465; y is i % 2, hence 1 at the
    // first path's end and 0 at the last.
    for (int32_t i = 1; i <= segments; ++i) line_to(i, i % 2);
    pen_up();
    std::string elements = file("TR1.$WF");
    ASSERT_EQ(elements.size(), 2 * element_record_size);
    WorkElement first = element_at(elements, 0);
    WorkElement second = element_at(elements, 1);
    EXPECT_EQ(first.segment_count, 65535);
    EXPECT_EQ(first.end, (Point{65535, 1}));
    EXPECT_EQ(second.kind, element_path);
    EXPECT_EQ(second.start, first.end);
    EXPECT_EQ(second.segment_count, segments - 65535);
    EXPECT_EQ(second.end, (Point{segments, 0}));
    // The new path's records follow directly in the segment file, from byte 65535 * 21 = 1376235.
    EXPECT_EQ(second.segment_offset, static_cast<int32_t>(65535 * segment_record_size));
    std::string records = file("SG1.$WF");
    ASSERT_EQ(records.size(), segments * segment_record_size);
    SegmentRecord last = segment_at(records, static_cast<std::size_t>(segments - 1));
    EXPECT_EQ(last.end, (Point{segments, 0}));
}

TEST(WorkFilesGeometry, SegmentDirectionUsesTheDecimalConstants) {
    struct Case {
        Point to;
        double expected;
    };
    // These are compared exactly, so the function must return the shortened decimals and not
    // full-precision fractions of pi. A segment of no length gets the same value as one straight
    // down, 4.7123889.
    const Case cases[] = {
        {{0, 0}, 4.7123889},  {{-5, 0}, 3.1415926}, {{0, 7}, 1.570796},
        {{0, -7}, 4.7123889}, {{9, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segment_direction(Point{0, 0}, c.to), c.expected) << c.to.x << "," << c.to.y;
    EXPECT_NEAR(segment_direction(Point{0, 0}, Point{1, 1}), 0.7853981634, 1e-9);
    // Below the x axis the direction is measured from the decimal full turn.
    EXPECT_EQ(segment_direction(Point{0, 0}, Point{1, -1}), 6.2831852 - std::acos(1 / std::sqrt(2.0)));
    EXPECT_EQ(segment_direction(Point{10, 10}, Point{11, 11}), segment_direction(Point{0, 0}, Point{5, 5}));
}

TEST(WorkFilesGeometry, RoundingIsHalfAwayFromZero) {
    struct Case {
        double x;
        int32_t expected;
    };
    // A value too large for 32 bits keeps its low 32 bits: 1e12 modulo 2^32 is 3567587328, which
    // as a signed number is -727379968.
    const Case cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-2.4999, -2}, {0.5, 1},
                          {-0.5, -1}, {0.0, 0}, {7.0, 7}, {1e12, -727379968}};
    for (const Case& c : cases) EXPECT_EQ(round_half_away(c.x), c.expected) << c.x;

    EXPECT_EQ(round_quotient(2488, 24.88), 100);
    EXPECT_EQ(round_quotient(-37, 25.0), -1);   // -1.48
    EXPECT_EQ(round_quotient(-38, 25.0), -2);   // -1.52
    EXPECT_EQ(round_quotient(125, 50.0), 3);    // 2.5
}

}  // namespace
