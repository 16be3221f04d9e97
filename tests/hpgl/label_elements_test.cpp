// Label elements as the reader writes them into the work files of pen 1.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/labels.h"
#include "hpgl/lexer.h"
#include "hpgl/reader.h"
#include "support/memory_input.h"
#include "support/pen_files.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

class HpglLabelElements : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        emission.current_output_pen = 1;  // as if SP1 had been mapped
    }
    void TearDown() override {
        input_.reset();
        close_pen_files();
    }

    // Runs LB on the text (which must end with the terminator) at the current point.
    int label(const std::string& text) {
        input_.reset();
        input_.emplace(text);
        return hpgl_lb();
    }

    std::vector<WorkElement> elements() { return read_elements(1); }

    TempDirectory directory_;
    std::optional<MemoryInput> input_;
};

}  // namespace

TEST_F(HpglLabelElements, LabelOriginMovesTheStartOfAFourCharacterLabel) {
    // Four characters of the default size: L = 17100, H = 3750, W = 2850 um.
    struct Case {
        int16_t origin;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {1, 0, 0},           {2, 0, -1875},          {3, 0, -3750},
        {4, -8550, 0},       {5, -8550, -1875},      {6, -8550, -3750},
        {7, -17100, 0},      {8, -17100, -1875},     {9, -17100, -3750},
        {11, 1425, 1875},    {12, 1425, -1875},      {13, 1425, -5625},
        {14, -8550, 1875},   {15, -8550, -1875},     {16, -8550, -5625},
        {17, -18525, 1875},  {18, -18525, -1875},    {19, -18525, -5625},
    };
    for (const Case& c : cases) {
        label_state.label_origin = c.origin;
        emission.current_point = Point{100000, 50000};
        ASSERT_EQ(label("ABCD\x03"), read_ok) << c.origin;
        // The label ends L further along, and the pen is left there.
        EXPECT_EQ(emission.current_point, (Point{100000 + c.dx + 17100, 50000 + c.dy})) << c.origin;
    }
    std::vector<WorkElement> list = elements();
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(list[i].kind, element_label) << c.origin;
        EXPECT_EQ(list[i].segment_count, 4) << c.origin;
        EXPECT_EQ(list[i].start, (Point{100000 + c.dx, 50000 + c.dy})) << c.origin;
        EXPECT_EQ(list[i].end, (Point{100000 + c.dx + 17100, 50000 + c.dy})) << c.origin;
        EXPECT_EQ(list[i].segment_offset, static_cast<int32_t>(i * (label_attribute_bytes + 4))) << c.origin;
    }
}

TEST_F(HpglLabelElements, LabelOriginOffsetTurnsWithTheDirection) {
    label_state.run = 0;
    label_state.rise = 1;
    update_label_direction();
    label_state.label_origin = 5;
    emission.current_point = Point{100000, 50000};
    ASSERT_EQ(label("ABCD\x03"), read_ok);
    std::vector<WorkElement> list = elements();
    ASSERT_EQ(list.size(), 1u);
    // Back along the upward label is down the page, down across it is to the right.
    EXPECT_NEAR(list[0].start.x, 100000 + 1875, 1);
    EXPECT_NEAR(list[0].start.y, 50000 - 8550, 1);
    // The end is reached through the three truncated corner moves of the extents.
    EXPECT_NEAR(list[0].end.x, 100000 + 1875, 3);
    EXPECT_NEAR(list[0].end.y, 50000 - 8550 + 17100, 3);
}

TEST_F(HpglLabelElements, TextBlockHoldsTheAttributesThenTheCharacters) {
    label_state.slant = 0.25;
    label_state.active_set = 7;
    emission.current_point = Point{10, 20};
    ASSERT_EQ(label("AB\r\nC\x03"), read_ok);
    ASSERT_EQ(label("\x03"), read_ok);  // an empty label is an element too
    std::vector<WorkElement> list = elements();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].segment_count, 5);  // CR and LF are characters of the text
    EXPECT_EQ(list[1].kind, element_label);
    EXPECT_EQ(list[1].segment_count, 0);
    EXPECT_EQ(list[1].segment_offset, label_attribute_bytes + 5);

    uint8_t attributes[label_attribute_bytes];
    encode_label_attributes(label_state, attributes);
    std::string expected(reinterpret_cast<const char*>(attributes), label_attribute_bytes);
    std::string segments = pen_file_bytes("SG1.$WF");
    EXPECT_EQ(segments, expected + "AB\r\nC" + expected);
}

TEST_F(HpglLabelElements, ExtentsTakeTheSlantedCellWithDescendersAccentsAndFurtherLines) {
    struct Case {
        double slant;
        const char* text;
        Extents expected;
    };
    // Four characters, L = 17100, H = 3750: the cell reaches H / 3 = 1250 under the baseline
    // and above the capitals, and one line feed (7500) further down for every LF.
    const Case cases[] = {
        {0, "ABCD\x03", {100000, 48750, 117100, 55000}},
        {0.5, "ABCD\x03", {100000 - 625, 48750, 117100 + 2500, 55000}},
        {0, "AB\nCD\x03", {100000, 48750 - 7500, 117100 + 4275, 55000}},
        {0, "\r\n\r\nA\x03", {100000, 48750 - 15000, 100000 + 5 * 4275, 55000}},
    };
    for (const Case& c : cases) {
        emission.extents = Extents{};
        label_state.slant = c.slant;
        emission.current_point = Point{100000, 50000};
        ASSERT_EQ(label(c.text), read_ok);
        EXPECT_EQ(emission.extents.xmin, c.expected.xmin) << c.slant << " " << c.text;
        EXPECT_EQ(emission.extents.ymin, c.expected.ymin) << c.slant << " " << c.text;
        EXPECT_EQ(emission.extents.xmax, c.expected.xmax) << c.slant << " " << c.text;
        EXPECT_EQ(emission.extents.ymax, c.expected.ymax) << c.slant << " " << c.text;
    }
}

TEST_F(HpglLabelElements, HeightNearTheIntegerLimitReachesAboveAsPositionsWrap) {
    // H + H / 3 lies beyond 32 bits; like every position it keeps its low 32 bits.
    label_state.character_height = 1705422704;
    emission.current_point = Point{0, 0};
    ASSERT_EQ(label("A\x03"), read_ok);
    EXPECT_EQ(emission.extents.ymax, 1705422704);
    EXPECT_EQ(emission.extents.ymin, static_cast<int32_t>(1705422704ll + 568474234ll - 4294967296ll));
}

TEST_F(HpglLabelElements, LabelWithThePenDownEndsThePathWhereItsLastSegmentEnds) {
    emission.current_point = Point{0, 0};
    ASSERT_EQ(begin_element(), 1);
    emission.current_point = Point{30000, 0};
    ASSERT_EQ(emit_segment(segment_line), 1);
    label_state.label_origin = 5;
    ASSERT_EQ(label("AB\x03"), read_ok);
    // The pen is down again, in a new element that begins at the end of the label.
    EXPECT_EQ(emission.pen_state, pen_is_down);
    Point label_end{30000 - 4275 + 8550, -1875};
    EXPECT_EQ(emission.element_being_built.start, label_end);
    emission.current_point = Point{50000, 0};
    ASSERT_EQ(emit_segment(segment_line), 1);
    ASSERT_EQ(end_element(), 1);

    std::vector<WorkElement> list = elements();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, element_path);
    EXPECT_EQ(list[0].end, (Point{30000, 0}));  // not the label's start
    EXPECT_EQ(list[1].kind, element_label);
    EXPECT_EQ(list[1].start, (Point{30000 - 4275, -1875}));
    EXPECT_EQ(list[2].kind, element_path);
    EXPECT_EQ(list[2].start, label_end);
    EXPECT_EQ(list[2].segment_count, 1);
}

TEST_F(HpglLabelElements, BufferedLabelIsDrawnByPrintBuffer) {
    input_.emplace("XYZ\x03");
    ASSERT_EQ(hpgl_pb(), read_ok);  // nothing buffered yet: an empty label
    ASSERT_EQ(hpgl_bl(), read_ok);
    ASSERT_EQ(hpgl_pb(), read_ok);
    ASSERT_EQ(hpgl_pb(), read_ok);  // the buffer stays for the next PB
    std::vector<WorkElement> list = elements();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].segment_count, 0);
    EXPECT_EQ(list[1].segment_count, 3);
    EXPECT_EQ(list[2].segment_count, 3);
    EXPECT_EQ(pen_file_bytes("SG1.$WF").substr(label_attribute_bytes * 2, 3), "XYZ");
}

TEST_F(HpglLabelElements, LabelWithoutASelectedPenGoesNowhere) {
    emission.current_output_pen = -1;
    emission.current_point = Point{1000, 1000};
    EXPECT_EQ(label("AB\x03"), read_ok);
    EXPECT_EQ(emission.total_element_count, 0);
    EXPECT_FALSE(std::filesystem::exists("TR-1.$WF"));
    EXPECT_FALSE(std::filesystem::exists("SG-1.$WF"));
    // The pen still moved along the text.
    EXPECT_EQ(emission.current_point, (Point{1000 + 8550, 1000}));
}
