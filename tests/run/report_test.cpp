// The run report's framed header: widths, the date and time, the file and format lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/file_names.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "run/report.h"
#include "run/run_state.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// Checks the report header byte for byte by writing DRAVINOX.REP and reading it back. A fixed
// clock is plugged into run_report, name_run fills the global names and formats, and
// write_report_header writes through report_stream. That stream has to be closed before
// report_lines reads the file, or buffered text could be absent. A single header is 13 lines: two
// empty ones, then a frame 77 characters wide around the title and five detail lines.
DateTime fixed_date_time() {
    DateTime when;
    when.year = 1994;
    when.month = 12;
    when.day = 21;
    when.hour = 10;
    when.minute = 15;
    when.second = 0;
    // textual_date_time prints this 2 as "Tue", which fits days counted from 0 for Sunday.
    when.weekday = 2;
    return when;
}

// One-digit values show the two kinds of padding: the day gets a blank, "Dec  1", and the time
// gets zeros, "07:05:09".
DateTime early_in_month() {
    DateTime when = fixed_date_time();
    when.day = 1;
    when.hour = 7;
    when.minute = 5;
    when.second = 9;
    return when;
}

// Splits the report at CR LF and returns the lines without it. Text after the last CR LF is not
// returned but fails the check below: "a\r\nb" gives one line and stops at 3, while the size is 4.
// An empty file gives no lines and passes, so callers check the count themselves.
std::vector<std::string> report_lines() {
    std::string text = read_file("DRAVINOX.REP");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

class RunReport : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        // The header takes its time from this function pointer, so the expected lines do not
        // depend on the day of the test. reset_run_globals leaves run_report alone, hence its own
        // reset in TearDown.
        run_report.date_time = fixed_date_time;
        quiet_output = std::tmpfile();
        line_streams.output = quiet_output;
    }
    void TearDown() override {
        close_file(report_stream);
        // Put back before quiet_output is closed, so that the global never points to a closed
        // file.
        line_streams = LineStreams{};
        if (quiet_output) std::fclose(quiet_output);
        run_report = RunReportState{};
    }
    void name_run(const char* input, const char* output, int16_t input_format,
                  int16_t output_format, bool output_separate) {
        set_name(file_names.input_file_name, input);
        set_name(file_names.output_file_name, output);
        run_formats.input_format = input_format;
        run_formats.output_format = output_format;
        run_formats.output_separate = output_separate;
    }

    TempDirectory directory;
    std::FILE* quiet_output = nullptr;
};

TEST_F(RunReport, HeaderIsFramedAndNamesTheRun) {
    name_run("C:\\PLOTS\\DRAW.HP", "DRAW.P??", format_hp74xx, format_ap7252a, true);
    ASSERT_EQ(write_report_header(), 1);
    close_file(report_stream);

    std::vector<std::string> lines = report_lines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    // Both patterns come to 77 characters: 1 and 76 for the frame, 1, 75 and 1 for a blank line.
    std::string frame = "%" + std::string(76, '*');
    std::string blank = "%" + std::string(75, ' ') + "*";
    EXPECT_EQ(lines[2], frame);
    EXPECT_EQ(lines[3], blank);
    EXPECT_EQ(lines[5], blank);
    EXPECT_EQ(lines[11], blank);
    EXPECT_EQ(lines[12], frame);
    // Starts at 2 because the first two lines are empty, and back() must not be called on an empty
    // string.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 77u) << lines[i];
        EXPECT_EQ(lines[i].back(), '*') << lines[i];
    }
    EXPECT_EQ(lines[4].substr(0, 6), "%     ");
    EXPECT_EQ(lines[4].substr(6, std::string(message_text(15)).size()), message_text(15));
    EXPECT_EQ(lines[6],
              "%     Program   :    DRAVINOX V1.21: Pen plotter file converter             *");
    EXPECT_EQ(lines[7],
              "%     Date      :    Dec 21 1994                                            *");
    EXPECT_EQ(lines[8],
              "%     Time      :    10:15:00                                               *");
    EXPECT_EQ(lines[9],
              "%     File In   :    C:\\PLOTS\\DRAW.HP                 {HP 74xx              *");
    EXPECT_EQ(lines[10],
              "%     File Out  :    DRAW.PXX there 'XX' - pen N      {AP-7252A             *");
}

TEST_F(RunReport, PenFilesInAnotherDirectoryAreNamedAfterTheirOwnName) {
    struct Case {
        const char* output;
        const char* shown;
    };
    const Case cases[] = {
        {"./OUT9.P??", "./OUT9.PXX there 'XX' - pen N"},
        {"SUB.D/OUT.P??", "SUB.D/OUT.PXX there 'XX' - pen N"},
        {"..\\PLOTS\\DRAW.P??", "..\\PLOTS\\DRAW.PXX there 'XX' - pen N"},
    };
    for (const Case& c : cases) {
        // Each pass expects just its own 13 lines, so the report of the previous pass is removed
        // first.
        std::remove("DRAVINOX.REP");
        name_run("DRAW.HP", c.output, format_hp75xx, format_ap7252a, true);
        ASSERT_EQ(write_report_header(), 1);
        close_file(report_stream);
        std::vector<std::string> lines = report_lines();
        ASSERT_EQ(lines.size(), 13u) << c.output;
        // Compares the 21 characters of label and the name only. The last case has 36 characters,
        // more than the field of 32, so the rest of its line moves right.
        EXPECT_EQ(lines[10].substr(0, 21 + std::string(c.shown).size()), std::string("%     File Out  :    ") + c.shown);
    }
}

TEST_F(RunReport, TwoRunsGiveTwoHeadersInOneFile) {
    name_run("FIRST.HP", "FIRST.HPN", format_hp75xx, format_hp75xx, false);
    ASSERT_EQ(write_report_header(), 1);
    // The clock is changed while the report is still open, so the second header has to ask for the
    // time again.
    run_report.date_time = early_in_month;
    name_run("SECOND.HP", "SECOND.HPN", format_hp75xx, format_cil5000, false);
    ASSERT_EQ(write_report_header(), 1);
    close_file(report_stream);

    std::vector<std::string> lines = report_lines();
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15], lines[2]);
    // One output file: the name stands unchanged.
    EXPECT_EQ(lines[10],
              "%     File Out  :    FIRST.HPN                        {HP 75xx              *");
    // A one-digit day is padded as the textual form pads it.
    EXPECT_EQ(lines[20],
              "%     Date      :    Dec  1 1994                                            *");
    EXPECT_EQ(lines[21],
              "%     Time      :    07:05:09                                               *");
    EXPECT_EQ(lines[23],
              "%     File Out  :    SECOND.HPN                       {CIL-5000             *");
}

TEST_F(RunReport, FirstHeaderReplacesAnOldReport) {
    write_file("DRAVINOX.REP", "an earlier session\r\n");
    name_run("A.HP", "A.HPN", format_hp75xx, format_hp75xx, false);
    ASSERT_EQ(write_report_header(), 1);
    close_file(report_stream);
    EXPECT_EQ(read_file("DRAVINOX.REP").find("earlier"), std::string::npos);
}

// A name longer than its field is kept whole rather than cut. With 40 characters in a field of 32,
// the line grows by 8 from 77 to 85.
TEST_F(RunReport, LongNamePushesItsLineRight) {
    std::string input = "C:\\A\\VERY\\DEEP\\DIRECTORY\\TREE\\DRAWING.HP";  // 40 characters
    name_run(input.c_str(), "OUT.HPN", format_hp75xx, format_hp75xx, false);
    ASSERT_EQ(write_report_header(), 1);
    close_file(report_stream);
    std::vector<std::string> lines = report_lines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[9], "%     File In   :    " + input + " {HP 75xx              *");
    EXPECT_EQ(lines[9].size(), 77u + input.size() - 32);
}

TEST_F(RunReport, PortOutputShowsTheDeviceName) {
    name_run("A.HP", "COM2", format_hp75xx, format_hp75xx, true);
    ASSERT_EQ(write_report_header(), 1);
    close_file(report_stream);
    std::vector<std::string> lines = report_lines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[10],
              "%     File Out  :    COM2                             {HP 75xx              *");
}

TEST_F(RunReport, HeaderIsWrittenInTheCurrentLanguage) {
    // Set after SetUp, which puts the language back to English. The expected texts are fetched by
    // explicit language, so they do not depend on this setting.
    live_configuration.language = language_russian;
    name_run("A.HP", "A.HPN", format_hp75xx, format_hp75xx, false);
    ASSERT_EQ(write_report_header(), 1);
    close_file(report_stream);
    std::vector<std::string> lines = report_lines();
    ASSERT_EQ(lines.size(), 13u);
    std::string program = message_text_in(108, language_russian);
    EXPECT_EQ(lines[6].substr(6, program.size()), program);
    std::string title = message_text_in(14, language_russian);
    EXPECT_NE(lines[6].find(title), std::string::npos);
}

// Needs no fixture, since the function works on its argument alone. The layout is that of asctime
// without the line end.
TEST(RunReportDate, TextualFormMatchesTheClassicLayout) {
    EXPECT_EQ(textual_date_time(fixed_date_time()), "Tue Dec 21 10:15:00 1994");
}

}  // namespace
