// The run's format preparation, the progress check and the format names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "run/run_state.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// googletest builds a new fixture for each test, so directory and lines exist before SetUp and
// last until after TearDown. The program's globals outlive both, which is why SetUp resets them.
class RunConversion : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        // A command-line run past start-up: messages are plain lines and nothing waits.
        program_state.menu_mode = false;
        program_state.main_menu_wanted = false;
        program_state.activity = activity_plot_window_dialog;
        break_requested = 0;
        // A pen table of just the header line, with no pen records after it.
        write_file("DRAVINOX.PEN", "DRAVINOX_TOL_V1\n");
    }
    // The flag is global: a test that leaves it set would hand its break to the next one.
    void TearDown() override { break_requested = 0; }

    TempDirectory directory;
    LineAnswers lines;
};

// The first four fields go into the live configuration; the two ranges are what
// prepare_run_formats must then set.
struct FormatCase {
    int16_t input_format;
    int16_t output_format;
    int16_t input_separate;
    int16_t output_separate;
    PenRange input_range;
    PenRange output_range;
};

// The rows differ in whether pens share a file. CIL-5000 as output in one file is expected to have
// pens 1 to 4, but as input with separate files 1 to 24; AP-7251 with separate output files
// likewise gets 1 to 24.
TEST_F(RunConversion, PreparedFormatsAndPenRanges) {
    const FormatCase cases[] = {
        {format_hp74xx, format_ap7252a, choice_no, choice_no, {1, 6}, {1, 3}},
        {format_hp75xx, format_cil5000, choice_no, choice_no, {1, 24}, {1, 4}},
        {format_dmp51, format_ap7251, choice_no, choice_yes, {1, 14}, {1, 24}},
        {format_cil5000, format_hp74xx, choice_yes, choice_no, {1, 24}, {1, 6}},
    };
    for (const FormatCase& c : cases) {
        live_configuration.input_format = c.input_format;
        live_configuration.output_format = c.output_format;
        live_configuration.input_separate_files = c.input_separate;
        live_configuration.output_separate_files = c.output_separate;
        // Cleared so that each row starts without the table left loaded by the row before.
        pen_table.loaded = false;
        ASSERT_EQ(prepare_run_formats(), 1);
        EXPECT_EQ(run_formats.input_format, c.input_format);
        EXPECT_EQ(run_formats.output_format, c.output_format);
        EXPECT_EQ(run_formats.input_separate, c.input_separate == choice_yes);
        EXPECT_EQ(run_formats.output_separate, c.output_separate == choice_yes);
        EXPECT_EQ(input_pen_range.first, c.input_range.first);
        EXPECT_EQ(input_pen_range.last, c.input_range.last);
        EXPECT_EQ(output_pen_range.first, c.output_range.first);
        EXPECT_EQ(output_pen_range.last, c.output_range.last);
    }
}

// In view mode the configured output side becomes the run's input, its separate-files choice
// included, and the configured input format, here HP 75xx, plays no part in the expected formats.
TEST_F(RunConversion, ViewReadsWhatAConversionWrote) {
    live_configuration.input_format = format_hp75xx;
    live_configuration.output_format = format_ap7252a;
    live_configuration.output_separate_files = choice_yes;
    // The ranges expected in the cases above start at 1, so 2 to 5 would show if it were
    // overwritten.
    output_pen_range = PenRange{2, 5};
    program_state.view_mode = true;
    ASSERT_EQ(prepare_run_formats(), 1);
    EXPECT_EQ(run_formats.input_format, format_ap7252a);
    EXPECT_EQ(run_formats.output_format, format_sch);
    EXPECT_TRUE(run_formats.input_separate);
    EXPECT_FALSE(run_formats.output_separate);
    EXPECT_EQ(input_pen_range.first, 1);
    EXPECT_EQ(input_pen_range.last, 24);
    // The view's pen mapping does not use the output range; it stays as it was.
    EXPECT_EQ(output_pen_range.first, 2);
    EXPECT_EQ(output_pen_range.last, 5);

    // With one file for all pens the AP-7252A falls back from 1 to 24 to its own pens, 1 to 3.
    live_configuration.output_separate_files = choice_no;
    ASSERT_EQ(prepare_run_formats(), 1);
    EXPECT_EQ(input_pen_range.first, 1);
    EXPECT_EQ(input_pen_range.last, 3);
}

// check_progress returns 1 to go on and 0 to stop. It clears the error count as it stops, so the
// second call goes on again.
TEST_F(RunConversion, ProgressStopsOnceForReportedErrors) {
    EXPECT_EQ(check_progress(), 1);
    reporting.error_count = 2;
    EXPECT_EQ(check_progress(), 0);
    EXPECT_EQ(reporting.error_count, 0);
    EXPECT_EQ(check_progress(), 1);
}

// A result of -1 stands for a failed write to the report. The check must stop the run, clear the
// result and name the report file in its message.
TEST_F(RunConversion, FailedReportWriteStopsTheRun) {
    reporting.last_write_result = -1;
    EXPECT_EQ(check_progress(), 0);
    EXPECT_EQ(reporting.last_write_result, 0);
    EXPECT_NE(lines.output().find("DRAVINOX.REP: "), std::string::npos) << lines.output();
}

TEST_F(RunConversion, FailedReportWriteShowsTheSystemsText) {
    // A full disk: the line reaches the report stream, which cannot take it.
    ASSERT_EQ(open_file(report_stream, "/dev/full", "wt"), 1);
    program_state.activity = activity_conversion_run;
    show_status("Reading DRAW.HP...", 7);
    // Makes sure the write has really failed before the check is tried; otherwise the rest would
    // prove nothing.
    EXPECT_EQ(reporting.last_write_result, -1);
    errno = ENOTTY;  // what a terminal check on the way to the progress check leaves behind
    EXPECT_EQ(check_progress(), 0);
    close_file(report_stream);
    // This is the text for ENOSPC, not for the ENOTTY set above, so the error has to be kept from
    // the moment of the failed write.
    EXPECT_NE(lines.output().find("DRAVINOX.REP: No space left on device"), std::string::npos) << lines.output();
}

TEST_F(RunConversion, BreakAnsweredYesGoesOn) {
    // The answer is queued first, because check_progress asks its question and reads the reply
    // within the one call.
    lines.answer("y\n");
    break_requested = 1;
    EXPECT_EQ(check_progress(), 1);
    // The request must be used up, or the next check would ask again.
    EXPECT_EQ(break_requested, 0);
    EXPECT_NE(lines.output().find("User break!"), std::string::npos) << lines.output();
}

TEST_F(RunConversion, BreakAnsweredNoEndsTheProgram) {
    lines.answer("n\n");
    break_requested = 1;
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the tests. The
    // parent's break_requested stays 1 until TearDown clears it.
    EXPECT_EXIT(check_progress(), ::testing::ExitedWithCode(1), "");
}

TEST_F(RunConversion, StreamsClosedAndCountsCleared) {
    // The streams are really opened and the counts set to values other than 0, so that the checks
    // after close_run_streams can fail.
    ASSERT_EQ(open_file(output_stream, "OUT.HPN", "w+b"), 1);
    ASSERT_EQ(open_file(element_stream, "TR1.$WF", "wb"), 1);
    ASSERT_EQ(open_file(segment_stream, "SG1.$WF", "wb"), 1);
    reporting.error_count = 3;
    reporting.warning_count = 4;
    reporting.last_write_result = -1;
    close_run_streams();
    EXPECT_FALSE(output_stream.is_open());
    EXPECT_FALSE(element_stream.is_open());
    EXPECT_FALSE(segment_stream.is_open());
    EXPECT_EQ(reporting.error_count, 0);
    EXPECT_EQ(reporting.warning_count, 0);
    EXPECT_EQ(reporting.last_write_result, 0);
    close_run_streams();  // safe twice
}

// This test has no fixture, so it sets the language itself and puts a default Configuration back
// at the end.
TEST(RunFormatNames, NamesInFormatOrder) {
    live_configuration.language = language_english;
    // The position in the list is the format number. The plotter names are filled with blanks to
    // eight characters, and the blanks are part of the comparison.
    const char* expected[] = {"P-CAD SCH_file", "HP 74xx ", "HP 75xx ", "AP-7252A",
                              "AP-7251 ",       "CIL-5000", "DMP-51  "};
    for (int16_t format = 0; format < 7; ++format)
        EXPECT_STREQ(plot_format_name(format), expected[format]);
    // Just past either end of the range the result must be an empty string, not a null pointer,
    // which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(plot_format_name(7), "");
    EXPECT_STREQ(plot_format_name(-1), "");
    live_configuration = Configuration{};
}

}  // namespace
