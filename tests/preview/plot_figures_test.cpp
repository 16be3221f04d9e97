// The figures of a plot: per pen the elements, the drawn length, the pen-up travel and the
// plot time at the pen table's speeds, in the run report in both languages and in the
// preview's title block.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "messages/message_table.h"
#include "platform/codepage866.h"
#include "preview/plot_figures.h"
#include "preview/preview_support.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using namespace preview_test;

// 40 lines of 238.8 mm, each drawn from the left: without optimization the pen comes back
// across the sheet with the pen up every time.
std::string long_lines() {
    std::string text = "IN;SP1;";
    for (int line = 0; line < 40; ++line) {
        std::string y = std::to_string(-3000 + line * 150);
        text += "PA-4800," + y + ";PD;PA4800," + y + ";PU;";
    }
    return text + "SP0;";
}

std::vector<std::string> report_lines() {
    std::vector<std::string> lines;
    std::string report = read_file("DRAVINOX.REP");
    std::size_t start = 0;
    for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(report.substr(start, end - start));
    return lines;
}

const std::regex plot_time(" ([0-9]+):([0-9][0-9]):([0-9][0-9])");

// The first line that starts so and gives a plot time (the optimizer's lines start alike).
std::string line_starting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0 && std::regex_search(line, plot_time)) return line;
    return "";
}

double seconds_in(const std::string& line) {
    std::smatch match;
    if (!std::regex_search(line, match, plot_time)) return -1;
    return std::stod(match[1]) * 3600 + std::stod(match[2]) * 60 + std::stod(match[3]);
}

// The metres of a figure line, in their order.
std::vector<double> metres_in(const std::string& line) {
    std::vector<double> values;
    std::regex metres("([0-9]+\\.[0-9]{3}) ");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), metres); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

class OnePenPlotTime : public ::testing::TestWithParam<int> {};

// HP 75xx at 10 % of 60 cm/s with the pen down, pen-up travel at its full 60 cm/s.
TEST_P(OnePenPlotTime, IsLengthOverSpeedPlusTravelOverPenUpSpeed) {
    TempDirectory directory;
    int language = GetParam();
    write_file("DRAVINOX.CFG", preview_configuration(language, 2, 0, optimization_no));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 10}}}));
    write_file("LINES.HP", long_lines());
    RunResult result = run_dravinox({"LINES.HP", "-G"});
    ASSERT_EQ(result.status, 0) << result.out;

    SvgPreview svg = read_svg_preview("LINES.SVG");
    ASSERT_TRUE(svg.parsed) << svg.error;
    double length = 0;
    PenStrokes strokes = svg.pen_strokes();
    for (const Stroke& stroke : strokes[1]) length += stroke_length(stroke);
    double travel = 0;
    ASSERT_NE(svg.layer("travel"), nullptr);
    for (const Stroke& move : svg.layer("travel")->strokes) travel += stroke_length(move);
    EXPECT_NEAR(length, 40 * 9600 * plotter_unit, 40 * plotter_unit);
    EXPECT_GT(travel, 39 * 9600 * plotter_unit);
    double expected = length / 10000.0 / 6.0 + travel / 10000.0 / 60.0;

    std::vector<std::string> lines = report_lines();
    std::string pen = line_starting(lines, std::string(message_text_in(200, language)) + " 1:");
    std::string total = line_starting(lines, std::string(message_text_in(241, language)).substr(0, 5));
    ASSERT_FALSE(pen.empty()) << read_file("DRAVINOX.REP");
    ASSERT_FALSE(total.empty()) << read_file("DRAVINOX.REP");
    EXPECT_NEAR(seconds_in(pen), expected, expected * 0.01) << pen;
    EXPECT_NEAR(seconds_in(total), expected, expected * 0.01) << total;
    std::vector<double> metres = metres_in(pen);
    ASSERT_EQ(metres.size(), 2u) << pen;
    EXPECT_NEAR(metres[0], length / 1e6, 0.0015);
    EXPECT_NEAR(metres[1], travel / 1e6, 0.0015);
    EXPECT_NE(pen.find(" 40"), std::string::npos) << "the 40 elements: " << pen;

    // The title block says what the report says.
    const SvgLayer* figures = svg.layer("figures");
    ASSERT_NE(figures, nullptr);
    ASSERT_GE(figures->texts.size(), 3u);
    EXPECT_EQ(figures->texts[0], cp866_to_utf8(pen.c_str()));
    EXPECT_EQ(figures->texts[1], cp866_to_utf8(total.c_str()));
    // Every pen has its speed: no line for pens without one.
    EXPECT_EQ(figures->texts.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OnePenPlotTime, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "English" : "Russian"; });

TEST(PlotFigures, EveryConversionReportsThemAndAPenWithoutSpeedIsMarked) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 1, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(1, {{1, {1, 0, 50}}, {2, {2, 0, 0}}}));
    write_file("TWO.HP", "IN;SP1;PA0,0;PD;PA4000,0;PU;SP2;PA0,400;PD;PA4000,400;PU;SP0;");
    RunResult result = run_dravinox({"TWO.HP"});
    ASSERT_EQ(result.status, 0) << result.out;
    ASSERT_TRUE(file_exists("TWO.HPN"));
    std::vector<std::string> lines = report_lines();
    // HP 74xx: 50 % of 38.1 cm/s; no speed: the full 38.1 cm/s, marked.
    std::string first = line_starting(lines, "Tool N 1:");
    std::string second = line_starting(lines, "Tool N 2:");
    EXPECT_NE(first.find("at 19.1 cm/s"), std::string::npos) << first;
    EXPECT_NE(second.find("at 38.1* cm/s"), std::string::npos) << second;
    EXPECT_NE(line_starting(lines, "Total: 2 elements, 0.199 m drawn"), "") << read_file("DRAVINOX.REP");
    std::string report = read_file("DRAVINOX.REP");
    EXPECT_NE(report.find("Pen-up travel at 38.1 cm/s\r\n* No speed in the Pen Table: taken as 38.1 cm/s\r\n"),
              std::string::npos)
        << report;
    // Shown as the run goes, too.
    EXPECT_NE(result.out.find("Tool N 2: 1 elements"), std::string::npos) << result.out;
}

// The plotters' speed scales: the HP-GL writer's (percent of 38.1 and 60 cm/s, at least 0.38
// and 1 cm/s) and 20 cm/s for the others; a pen without speed draws at the full speed.
TEST(PlotFigures, SpeedsOfThePenTable) {
    struct Case {
        int16_t format;
        uint8_t pen_speed;
        double cm_per_second;
    };
    const Case cases[] = {
        {format_hp74xx, 0, 38.1}, {format_hp74xx, 50, 19.05}, {format_hp74xx, 1, 0.381}, {format_hp75xx, 0, 60},
        {format_hp75xx, 1, 1.0},  {format_ap7252a, 0, 20},    {format_cil5000, 50, 10}, {format_cil5000, 0, 20},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(drawing_speed(c.format, c.pen_speed), c.cm_per_second, 1e-9)
            << "format " << c.format << " speed " << static_cast<int>(c.pen_speed);
    EXPECT_EQ(plot_time_text(3723.4), "1:02:03");
    EXPECT_EQ(plot_time_text(59.5), "0:01:00");
}

}  // namespace
