// The PDIF records of the SCH format, written through its slots as the output pass calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/run_data.h"
#include "drawing/work_files.h"
#include "files/output_sink.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/pdif_template.h"
#include "pcad/pdif_writer.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

Point p(int32_t x, int32_t y) { return Point{x, y}; }

// An SCH output begun in a fresh directory, in PDIF units of 100 um (metric) unless asked.
class SchOutput : public ::testing::Test {
protected:
    void begin(int16_t units = units_metric, int32_t width = 1000, int32_t height = 1000) {
        reset_run_globals();
        program_state.menu_mode = false;
        program_state.activity = activity_schematic_conversion;
        live_configuration.output_units = units;
        emission.extents = Extents{0, 0, width, height};
        run_counts.drawing_width = width;
        run_counts.drawing_height = height;
        current_pen_parameters.pen_size = 300;
        pdif_writer.program_file = DRAVINOX_BINARY;
        ASSERT_EQ(sch_begin_output(), 1) << lines.output();
        header_end = static_cast<std::size_t>(stream_position(pdif_stream));
    }
    void TearDown() override { close_schematic_streams(); }

    // One visible segment from the output's current point, as the clipping hands it over.
    void segment(const Point& from, const Point& to, int8_t line_type = line_type_solid,
                 uint8_t kind = segment_line, const Point& centre = Point{}) {
        emission.current_point = from;
        output_pass_state.segment_state = kind;
        SegmentRecord record;
        record.kind = kind;
        record.end = to;
        record.centre = centre;
        record.line_type = line_type;
        ASSERT_EQ(sch_draw_segment(record), 1);
        output_pass_state.first_segment = false;
    }
    // A path begins: the pen goes down at its start.
    void path_start(const Point& start) {
        output_pass_state.first_segment = true;
        ASSERT_EQ(sch_move_pen_down(start), 1);
    }
    std::string header() {
        close_schematic_streams();
        return read_file("OUTPDIF.$WF").substr(0, header_end);
    }
    std::string records() {
        close_schematic_streams();
        return read_file("OUTPDIF.$WF").substr(header_end);
    }

    TempDirectory directory;
    LineAnswers lines;
    std::size_t header_end = 0;
};

}  // namespace

TEST_F(SchOutput, PointsInMilsAndInHundredthsOfAMillimetre) {
    const struct {
        int16_t units;
        const char* keyword;
        const char* point;
    } cases[] = {
        {units_us, "MIL", " 1000 500"},
        {units_metric, "CMM", " 1720 860"},
        {units_hp, "CMM", " 1720 860"},
    };
    for (const auto& c : cases) {
        begin(c.units);
        ASSERT_EQ(write_pdif_point(p(172000, 86000)), 1);
        EXPECT_EQ(output_sink.stream, &pdif_stream);
        EXPECT_EQ(records(), c.point) << c.keyword;
        // Done with the schematic, the writers' way out leads to the output stream again.
        EXPECT_EQ(output_sink.stream, &output_stream);
        EXPECT_EQ(header().substr(196, 3), c.keyword);
    }
    // Halves round away from zero: 150 um is 1.5 units of 100 um.
    begin(units_metric);
    ASSERT_EQ(write_pdif_point(p(150, -150)), 1);
    EXPECT_EQ(records(), " 2 -2");
}

TEST_F(SchOutput, HeaderGivesTheCentreAndTheSizeNumber) {
    const struct {
        int16_t units;
        int32_t width;
        int32_t height;
        const char* view;
    } cases[] = {
        // 300 000 x 128 / 6 000 000 + 1
        {units_metric, 300000, 200000, " 1500 1000 7}}"},
        {units_us, 300000, 200000, " 872 581 4}}"},
        // A drawing of 2 km: the zoom stays positive instead of wrapping in 32 bits.
        {units_metric, 2000000000, 1000, " 10000000 5 42667}}"},
    };
    for (const auto& c : cases) {
        begin(c.units, c.width, c.height);
        std::string text = header();
        std::size_t at = 196 + 3 + 917;
        ASSERT_EQ(text.substr(0, 196), pdif_template_text().substr(0, 196));
        EXPECT_EQ(text.substr(at, std::string(c.view).size()), c.view);
        // Section 3 follows the size number, section 4 is still to come.
        EXPECT_EQ(text.size(), 196 + 3 + 917 + std::string(c.view).size() - 2 + 381);
    }
}

TEST_F(SchOutput, PenRecordsNameTheLayerAndTheWidth) {
    begin(units_us);
    ASSERT_EQ(sch_begin_pen(3), 1);
    EXPECT_EQ(records(), "[Ly \"PEN_3\"]\r\n[Ls \"SOLID\"][Wd 1]\r\n");
    begin(units_metric);
    ASSERT_EQ(sch_begin_pen(24), 1);
    EXPECT_EQ(records(), "[Ly \"PEN_24\"]\r\n[Ls \"SOLID\"][Wd 3]\r\n");
}

TEST_F(SchOutput, PolylineCarriesSixPointsOnItsFirstLineAndSevenOnTheNext) {
    begin();
    ASSERT_EQ(sch_begin_pen(1), 1);
    ASSERT_EQ(sch_pen_up(), 1);
    path_start(p(0, 0));
    for (int i = 0; i < 10; ++i) segment(p(i * 100, 0), p((i + 1) * 100, 0));
    ASSERT_EQ(sch_pen_up(), 1);
    // And again after the pen-up: the counter starts afresh.
    path_start(p(0, 100));
    for (int i = 0; i < 13; ++i) segment(p(i * 100, 100), p((i + 1) * 100, 100));
    ASSERT_EQ(sch_pen_up(), 1);
    std::string pen = "[Ly \"PEN_1\"]\r\n[Ls \"SOLID\"][Wd 3]\r\n";
    EXPECT_EQ(records(), pen +
                             "{L 0 0 1 0 2 0 3 0 4 0 5 0\r\n 6 0 7 0 8 0 9 0 10 0}\r\n"
                             "{L 0 1 1 1 2 1 3 1 4 1 5 1\r\n 6 1 7 1 8 1 9 1 10 1 11 1 12 1\r\n 13 1}\r\n");
}

TEST_F(SchOutput, LineTypeZeroDrawsDotsAtBothEndsOfEverySegment) {
    begin();
    ASSERT_EQ(sch_begin_pen(1), 1);
    path_start(p(0, 0));
    segment(p(0, 0), p(100, 0), 0);
    segment(p(100, 0), p(200, 0), 0);
    ASSERT_EQ(sch_pen_up(), 1);
    // No style record for dots and no polyline to end.
    EXPECT_EQ(records(), "[Ly \"PEN_1\"]\r\n[Ls \"SOLID\"][Wd 3]\r\n"
                         "{C 0 0 1}\r\n{C 1 0 1}\r\n{C 1 0 1}\r\n{C 2 0 1}\r\n");
}

TEST_F(SchOutput, StyleChangeInAnElementEndsThePolylineAndStartsANewOne) {
    begin();
    ASSERT_EQ(sch_begin_pen(1), 1);
    path_start(p(0, 0));
    segment(p(0, 0), p(100, 0));
    segment(p(100, 0), p(200, 0), 2);
    segment(p(200, 0), p(300, 0), -1);
    segment(p(300, 0), p(400, 0), 7);
    ASSERT_EQ(sch_pen_up(), 1);
    EXPECT_EQ(records(), "[Ly \"PEN_1\"]\r\n[Ls \"SOLID\"][Wd 3]\r\n"
                         "{L 0 0 1 0}\r\n[Ls \"DASHED\"]\r\n{L 1 0 2 0}\r\n[Ls \"DOTTED\"]\r\n"
                         "{L 2 0 3 0}\r\n[Ls \"SOLID\"]\r\n{L 3 0 4 0}\r\n");
}

TEST_F(SchOutput, ArcsRunCounterClockwiseFromTheirFirstPoint) {
    // A clockwise arc from A to B around C, as read, and the same arc in a mirrored plot.
    const Point a = p(0, 1000);
    const Point b = p(1000, 0);
    const Point c = p(0, 0);
    const struct {
        int16_t mirror;
        const char* arc;
    } cases[] = {
        {0, "{Arc 0 0 10 0 0 10}\r\n"},  // C B A
        {1, "{Arc 0 0 0 10 10 0}\r\n"},  // C A B
    };
    for (const auto& k : cases) {
        begin();
        run_settings.mirror = k.mirror;
        emission.element_being_built.kind = element_path;
        emission.segment_being_built.kind = segment_clockwise;
        set_segment_state();
        path_start(a);
        segment(a, b, line_type_solid, output_pass_state.segment_state, c);
        EXPECT_EQ(records(), k.arc) << k.mirror;
    }
}

TEST_F(SchOutput, ArcEndsTheOpenPolyline) {
    begin();
    path_start(p(0, 0));
    segment(p(0, 0), p(0, 1000));
    segment(p(0, 1000), p(1000, 0), line_type_solid, segment_clockwise, p(0, 0));
    segment(p(1000, 0), p(2000, 0));
    ASSERT_EQ(sch_pen_up(), 1);
    EXPECT_EQ(records(), "{L 0 0 0 10}\r\n{Arc 0 0 10 0 0 10}\r\n{L 10 0 20 0}\r\n");
}

TEST_F(SchOutput, PointElementIsOneDotPerPenDown) {
    begin();
    emission.element_being_built.kind = element_point;
    emission.element_being_built.start = p(500, 500);
    emission.element_being_built.segment_count = 2;
    ASSERT_EQ(sch_write_point(), 1);
    EXPECT_EQ(records(), "{C 5 5 1}\r\n{C 5 5 1}\r\n");
}
