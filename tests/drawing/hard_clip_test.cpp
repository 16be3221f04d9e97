/*
 * Runs the hard clip computation for pairs of output format and paper and checks the globals it
 * leaves: the area in micrometres, the origin offset and the window limits in the paper system's
 * unit. With the disk device the expected figures come without any exchange with a plotter; with
 * the plotter device an in-memory serial port supplies the reply and records the query. Later
 * tests feed limits into the check functions, which narrow the area that an earlier
 * compute_hard_clip call set up, so that call has to come first.
 */
#include "drawing/hard_clip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "drawing_support.h"
#include "platform/serial_port.h"

namespace {

using namespace drawing_test;

// SetUp selects the disk device and metric paper, so a test that needs a plotter or inches changes
// the configuration after it.
class HardClip : public ::testing::Test {
protected:
    void SetUp() override {
        reset_drawing_state();
        live_configuration.output_device = device_disk;
        live_configuration.paper_system = paper_metric;
    }
    // Three decimals, so converted inches compare as text: 297 mm / 25.4 gives 11.693.
    static std::string fields() {
        char text[96];
        std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f", window_fields.minimum_x,
                      window_fields.minimum_y, window_fields.maximum_x, window_fields.maximum_y);
        return text;
    }
    static std::string area() {
        char text[96];
        std::snprintf(text, sizeof text, "%i,%i %i,%i %ix%i", hard_clip.x0, hard_clip.y0,
                      hard_clip.x1, hard_clip.y1, hard_clip.width, hard_clip.height);
        return text;
    }

    // Built anew with the fixture for each test, so the messages searched for come from that test
    // alone.
    LineAnswers lines;
};

TEST_F(HardClip, AreasAndWindowsFromTheTables) {
    struct Case {
        int16_t format;
        int16_t paper;
        int16_t paper_system;
        const char* area;
        int32_t ox, oy;
        const char* fields;
    };
    // The window limits are the area shifted so that its lower left corner lies at the origin
    // offset. For HP 75xx on A3, x starts at 29.000 and ends at 29.000 + 384.098 = 413.098,
    // although the area itself is centred on zero.
    const Case cases[] = {
        {format_ap7252a, paper_a4, paper_metric, "0,0 297000,210000 297000x210000", 0, 0,
         "0.000 0.000 297.000 210.000"},
        {format_ap7252a, paper_a4, paper_us, "0,0 297000,210000 297000x210000", 0, 0,
         "0.000 0.000 11.693 8.268"},
        {format_hp75xx, paper_a3, paper_metric,
         "-192049,-142787 192049,142787 384098x285574", 29000, 5000,
         "29.000 5.000 413.098 290.574"},
        {format_hp74xx, paper_a4, paper_metric, "0,0 274676,192100 274676x192100", 10460, 8390,
         "10.460 8.390 285.136 200.490"},
        {format_hp74xx, paper_b, paper_metric, "0,0 414004,257882 414004x257882", 7899, 10134,
         "7.899 10.134 421.903 268.016"},
        {format_cil5000, paper_e, paper_metric, "0,0 1117600,863600 1117600x863600", 0, 0,
         "0.000 0.000 1117.600 863.600"},
        // DMP-51 reaches the whole sheet, as the other sheet plotters do.
        {format_dmp51, paper_a3, paper_metric, "0,0 420000,297000 420000x297000", 0, 0,
         "0.000 0.000 420.000 297.000"},
        {format_sch, paper_a, paper_metric,
         "-3000000,-3000000 3000000,3000000 6000000x6000000", 0, 0,
         "0.000 0.000 6000.000 6000.000"},
    };
    for (const Case& c : cases) {
        live_configuration.paper_system = c.paper_system;
        // Stale values in all six members show up in the comparison if the computation leaves one
        // unset.
        hard_clip = HardClipArea{1, 2, 3, 4, 5, 6};
        ASSERT_EQ(compute_hard_clip(c.format, c.paper), 1) << c.format;
        EXPECT_EQ(area(), c.area) << c.format << " paper " << c.paper;
        EXPECT_EQ(origin_offset, (Point{c.ox, c.oy})) << c.format;
        EXPECT_EQ(fields(), c.fields) << c.format << " paper " << c.paper;
    }
}

// With the Plotter device an HP plotter is asked for its area: device control and IN;, the
// paper on HP 74xx, then OH;. The reply is in plotter units whatever the run's input unit.
TEST_F(HardClip, PlotterIsAskedForItsArea) {
    struct Case {
        int16_t format;
        int16_t paper;
        const char* reply;
        const char* query;
        const char* area;
    };
    // Replies are scaled by 24.88 um and cut towards zero: 10365 gives 257881.2, so 257881, and
    // -7719 gives -192048.72, so -192048. The second reply has a carriage return in front, which
    // must not be taken for an empty answer.
    const Case cases[] = {
        {format_hp74xx, paper_a, "0,0,10365,7962\r", "\x1b.@1024;3:;IN;PS4;OH;", "0,0 257881,198094 257881x198094"},
        {format_hp74xx, paper_a3, "\r0,0,15970,10870\r", "\x1b.@1024;3:;IN;PS0;OH;", "0,0 397333,270445 397333x270445"},
        {format_hp75xx, paper_a3, "-7719,-5739,7719,5739\r", "\x1b.@1024;3:;IN;OH;",
         "-192048,-142786 192048,142786 384096x285572"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left. It also puts the device back to disk, so the plotter
        // has to be selected after it.
        SetUp();
        live_configuration.output_device = device_plotter;
        // If this unit leaked into the conversion, 10365 would become 518250 instead of 257881.
        input_unit = 50.0;  // an AP input read before
        MemorySerialPort port;
        port.answer_after("OH;", c.reply);
        install_serial_port(0, &port);
        EXPECT_EQ(compute_hard_clip(c.format, c.paper), 1) << lines.output();
        // The port is local to the loop body, so it is taken out before the pointer to it dangles.
        install_serial_port(0, nullptr);
        EXPECT_EQ(port.sent, c.query);
        EXPECT_EQ(area(), c.area);
    }
    // The sheet plotters are never asked.
    MemorySerialPort port;
    install_serial_port(0, &port);
    // The plotter device is still selected from the last case above, so it is the format that
    // keeps the port silent.
    EXPECT_EQ(compute_hard_clip(format_ap7251, paper_a4), 1);
    install_serial_port(0, nullptr);
    EXPECT_EQ(port.sent, "");
}

TEST_F(HardClip, PlotterOnAParallelPortIsAPortError) {
    live_configuration.output_device = device_plotter;
    live_configuration.output_port = 2;
    EXPECT_EQ(compute_hard_clip(format_hp75xx, paper_a3), 0);
    EXPECT_NE(lines.output().find("LPT1: Port error"), std::string::npos) << lines.output();
}

TEST_F(HardClip, PlotterReplyGivesTheCornersInInputUnits) {
    input_unit = 24.88;
    ASSERT_EQ(parse_hard_clip_reply("-10,0,10000,7500"), 1);
    // -10 * 24.88 is -248.8, cut to -248. The first 21 characters hold the two corners and the
    // space after them, leaving the size out.
    EXPECT_EQ(area().substr(0, 21), "-248,0 248800,186600 ");

    // Three numbers instead of four.
    EXPECT_EQ(parse_hard_clip_reply("0,0,10000"), 0);
    EXPECT_NE(lines.output().find("0,0,10000: invalid HardClip"), std::string::npos);
    EXPECT_EQ(hard_clip.x1, 248800);  // a bad reply changes nothing
}

TEST_F(HardClip, WindowLimitsOnlyShrink) {
    ASSERT_EQ(compute_hard_clip(format_ap7252a, paper_a4), 1);
    struct Step {
        int (*check)(double);
        double* field;
        double value;
        int accepted;
    };
    // The order matters: each step is judged against the limits left by the accepted steps before
    // it. After 10.0 and 200.5 the range for x is 10.000 to 200.500, so 250.0 is refused though
    // the sheet is 297 wide.
    const Step steps[] = {
        {check_minimum_x, &window_fields.minimum_x, 10.0, 1},
        {check_minimum_x, &window_fields.minimum_x, 5.0, 0},     // below the first minimum
        {check_maximum_x, &window_fields.maximum_x, 200.5, 1},
        {check_maximum_x, &window_fields.maximum_x, 250.0, 0},   // above the new maximum
        {check_minimum_y, &window_fields.minimum_y, 20.25, 1},
        {check_maximum_y, &window_fields.maximum_y, 100.0, 1},
        {check_maximum_y, &window_fields.maximum_y, 10.0, 0},    // below the minimum
        {check_minimum_x, &window_fields.minimum_x, 200.5, 1},   // a window of no width
    };
    for (const Step& step : steps) {
        int result = step.check(step.value);
        EXPECT_EQ(result, step.accepted) << step.value;
        if (result) *step.field = step.value;  // as the dialog's field editor stores it
    }
    // Both x limits end at 200.5, which leaves width 0, and the height is 100000 - 20250 = 79750.
    // The refused values have left no trace.
    EXPECT_EQ(area(), "200500,20250 200500,100000 0x79750");
    EXPECT_NE(lines.output().find("Bad number (allowed 10.000...297.000)"), std::string::npos);
    EXPECT_NE(lines.output().find("Bad number (allowed 10.000...200.500)"), std::string::npos);
    EXPECT_NE(lines.output().find("Bad number (allowed 20.250...100.000)"), std::string::npos);

    // A new computation starts again from the whole area.
    ASSERT_EQ(compute_hard_clip(format_ap7252a, paper_a4), 1);
    EXPECT_EQ(fields(), "0.000 0.000 297.000 210.000");
    // The same value was refused above, while the minimum stood at 10.
    EXPECT_EQ(check_minimum_x(5.0), 1);
}

TEST_F(HardClip, WindowLimitsInInchesMoveTheAreaInMicrometres) {
    live_configuration.paper_system = paper_us;
    ASSERT_EQ(compute_hard_clip(format_hp75xx, paper_a4), 1);
    ASSERT_EQ(check_minimum_x(2.0), 1);  // 2 inches from the sheet's edge, 0.858 into the area
    // 2 inches are 50800 um from the sheet's edge; less the origin offset of 29000 this is 21800
    // into the area.
    EXPECT_EQ(hard_clip.x0, -135223 + 21800);
    // The right edge stays where it was, so the width shrinks by the same 21800.
    EXPECT_EQ(hard_clip.width, 135223 * 2 - 21800);
}

TEST_F(HardClip, ScaleFactorLimits) {
    struct Case {
        double value;
        int accepted;
    };
    // Both ends of the range are accepted; the nearest values tried beyond them are not.
    const Case cases[] = {{0.001, 1}, {1000, 1}, {1.0, 1}, {0.0009, 0}, {1000.1, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(check_scale(c.value), c.accepted) << c.value;
    EXPECT_NE(lines.output().find("Bad number (allowed 0.001...1000)"), std::string::npos);
    // One error for each refused value: 0.0009, 1000.1 and -1.
    EXPECT_EQ(reporting.error_count, 3);
}

}  // namespace
