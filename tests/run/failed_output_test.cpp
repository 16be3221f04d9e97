// A run that fails while it writes its output leaves no output file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/driver_table.h"
#include "support/line_answers.h"
#include "support/plot_files.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

int failing_pens_seen = 0;
int pens_before_failure = 1;

// The HP 75xx row, whose begin_pen fails once a number of pens have been begun, as a full
// disk would stop the output in the middle.
int begin_pen_then_fail(int16_t pen) {
    if (failing_pens_seen++ >= pens_before_failure) {
        report_message("OUT", "Write error. Disk full?", report_error);
        return 0;
    }
    return format_drivers[format_hp75xx].begin_pen(pen);
}

class RunFailedOutput : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        program_state.menu_mode = false;
        program_state.main_menu_wanted = false;
        failing_pens_seen = 0;
        pens_before_failure = 1;
        row = format_drivers[format_hp75xx];
        row.begin_pen = begin_pen_then_fail;
        output_driver_override = &row;
    }
    void TearDown() override {
        output_driver_override = nullptr;
        close_run_streams();
        close_file(report_stream);
    }

    // Two pens, loaded the way a command-line run loads them.
    void prepare(int16_t output_separate) {
        write_hp_to_hp_setup();
        write_file("IN.HP", "IN;SP1;PA0,0;PD;PA1000,0;PU;SP2;PA0,500;PD;PA1000,500;PU;");
        ASSERT_EQ(load_configuration("DRAVINOX.CFG"), 8);
        saved_configuration.output_separate_files = output_separate;
        live_configuration = saved_configuration;
        program_state.activity = activity_plot_window_dialog;
        ASSERT_EQ(prepare_run_formats(), 1);
        ASSERT_EQ(check_input_file("IN.HP"), 1);
        ASSERT_EQ(compute_hard_clip(live_configuration.output_format, live_configuration.paper_size), 1);
        set_name(file_names.output_file_name, "OUT");
    }

    FormatDriver row{};
    TempDirectory directory;
};

// One output file, and one file per pen where the first pen's file was complete.
TEST_F(RunFailedOutput, OneFileLeavesNothingBehind) {
    LineAnswers answers;
    prepare(choice_no);
    EXPECT_EQ(run_conversion(), 1);
    EXPECT_FALSE(file_exists("OUT.HPN")) << answers.output();
    EXPECT_FALSE(run_output_state.writing);
}

TEST_F(RunFailedOutput, PenFilesOfTheRunAllGoAndOthersStay) {
    LineAnswers answers;
    prepare(choice_yes);
    write_file("OTHER.P05", "not ours");
    write_file("OUT.P00", "not a pen file");
    EXPECT_EQ(run_conversion(), 1);
    EXPECT_FALSE(file_exists("OUT.P01")) << answers.output();
    EXPECT_FALSE(file_exists("OUT.P02"));
    EXPECT_EQ(read_file("OTHER.P05"), "not ours");
    EXPECT_EQ(read_file("OUT.P00"), "not a pen file");
}

// The new output is written beside the earlier one: a run that fails in its output pass leaves
// the earlier output byte for byte, and no file of its own.
TEST_F(RunFailedOutput, TheEarlierOutputStaysAsItWas) {
    for (int16_t separate : {choice_no, choice_yes}) {
        LineAnswers answers("Y\nY\nY\n");
        failing_pens_seen = 0;
        std::vector<std::string> earlier = separate == choice_yes
                                               ? std::vector<std::string>{"OUT.P01", "OUT.P02", "OUT.P05"}
                                               : std::vector<std::string>{"OUT.HPN"};
        for (const std::string& name : earlier) write_file(name, "earlier " + name);
        prepare(separate);
        EXPECT_EQ(run_conversion(), 1) << answers.output();
        for (const std::string& name : earlier) EXPECT_EQ(read_file(name), "earlier " + name);
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_NE(entry.path().filename().string().rfind(".DRAVINOX-", 0), 0u) << entry.path();
        EXPECT_EQ(replacements_pending(), 0);
        close_run_streams();
        close_file(report_stream);
    }
}

TEST_F(RunFailedOutput, ACompleteRunKeepsItsOutput) {
    LineAnswers answers;
    pens_before_failure = 24;
    prepare(choice_no);
    EXPECT_EQ(run_conversion(), 0) << answers.output();
    EXPECT_TRUE(file_exists("OUT.HPN"));
}

}  // namespace
