// "$CFGPEN.WF": what the view writes, the restarted program reads back; a damaged or planted
// file is refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/hand_over_file.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace {

// Passes two file names and two flags through the one-line file "$CFGPEN.WF" and checks what
// write_hand_over_file and read_hand_over_file make of them. The four values live in globals, so
// SetUp puts these into a known state before a case runs. The read cases then lay down a line by
// hand or let the writer make it, call the reader and compare the globals. A good line must set
// all four values, a bad one must change none.
class HandOverFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        program_state.menu_mode = false;
        // At start-up an error ends the program; here it is only reported.
        program_state.activity = activity_conversion_run;
        // No case below uses these two names, so finding them after a read shows that nothing was
        // stored.
        set_name(file_names.configuration_file_name, "$TMP.CFG");
        set_name(file_names.pen_table_file_name, "$TMP.PEN");
        pen_table.file_valid = false;
    }
    // Compares all four values with the state SetUp leaves. A reader that stored the configuration
    // name before it met a bad flag would fail here.
    void expect_untouched(const std::string& what) {
        EXPECT_STREQ(file_names.configuration_file_name, "$TMP.CFG") << what;
        EXPECT_STREQ(file_names.pen_table_file_name, "$TMP.PEN") << what;
        EXPECT_FALSE(configuration_saved_flag) << what;
        EXPECT_FALSE(pen_table.file_valid) << what;
    }
    TempDirectory directory;
};

}  // namespace

TEST_F(HandOverFile, NamesAndFlagsAreTakenFromTheLine) {
    // Inside quotes a doubled quote stands for one, so "SAY ""HI"".PEN" in quotes is read as SAY
    // "HI".PEN. Blanks and tabs separate the fields, and the line may end in CR LF, in LF alone or
    // with no line end.
    const struct {
        const char* line;
        const char* configuration;
        const char* pen_table;
        bool saved;
        bool valid;
    } cases[] = {
        {"DRAVINOX.CFG DRAVINOX.PEN 1 1\r\n", "DRAVINOX.CFG", "DRAVINOX.PEN", true, true},
        {"..\\PLOTS\\A.CFG /home/me/B.PEN 0 1\r\n", "..\\PLOTS\\A.CFG", "/home/me/B.PEN", false, true},
        {"\"MY PLOTTER.CFG\" \"SAY \"\"HI\"\".PEN\" 1 0", "MY PLOTTER.CFG", "SAY \"HI\".PEN", true, false},
        {"  A.CFG\tB.PEN  0  0  \n", "A.CFG", "B.PEN", false, false},
    };
    for (const auto& c : cases) {
        // The framework runs SetUp once per test, not per loop round; without this call a case
        // could pass on values left by the one before.
        SetUp();
        write_file("$CFGPEN.WF", c.line);
        LineAnswers lines;
        ASSERT_EQ(read_hand_over_file(), 1) << c.line << lines.output();
        EXPECT_STREQ(file_names.configuration_file_name, c.configuration);
        EXPECT_STREQ(file_names.pen_table_file_name, c.pen_table);
        EXPECT_EQ(configuration_saved_flag, c.saved) << c.line;
        EXPECT_EQ(pen_table.file_valid, c.valid) << c.line;
    }
}

TEST_F(HandOverFile, DamagedOrPlantedFileLoadsNothing) {
    // Each entry breaks one rule: a missing or extra field, a flag other than 0 or 1, a second
    // line, a lone CR at the end, a wildcard, an unclosed quote, an empty name, a control
    // character or too great a length. The explicit length 32 keeps the bytes behind the NUL,
    // where a plain literal would end at DRAVI.
    const std::vector<std::string> lines_of = {
        "",
        "\r\n",
        "DRAVINOX.CFG\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN 1\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN 1 2\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN 1 -1\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN 1 1x\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN 1 1 1\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN 1 1\r\nSECOND LINE 0 0\r\n",
        "DRAVINOX.CFG DRAVINOX.PEN 1 1\r",
        std::string(300, 'C') + ".CFG DRAVINOX.PEN 1 0\r\n",
        "*.CFG DRAVINOX.PEN 1 1\r\n",
        "DRAVINOX.CFG PEN?.PEN 1 1\r\n",
        "\"DRAVINOX.CFG DRAVINOX.PEN 1 1\r\n",
        "\"\" DRAVINOX.PEN 1 1\r\n",
        std::string("DRAVI\0NOX.CFG DRAVINOX.PEN 1 1\r\n", 32),
        "DRAV\x1b[2JINOX.CFG DRAVINOX.PEN 1 1\r\n",
        std::string(20000, ' ') + "A B 1 1\r\n",
    };
    for (const std::string& line : lines_of) {
        SetUp();
        write_file("$CFGPEN.WF", line);
        LineAnswers lines;
        EXPECT_EQ(read_hand_over_file(), 0) << line;
        expect_untouched(line);
        EXPECT_TRUE(contains(lines.output(), "$CFGPEN.WF: Invalid parameter(s)")) << line << lines.output();
    }
    SetUp();
    // The last round left its file behind. A missing file must give the system's reason, not
    // "Invalid parameter(s)".
    std::filesystem::remove("$CFGPEN.WF");
    LineAnswers lines;
    EXPECT_EQ(read_hand_over_file(), 0);
    expect_untouched("missing");
    EXPECT_TRUE(contains(lines.output(), "$CFGPEN.WF: No such file or directory")) << lines.output();
}

TEST_F(HandOverFile, WhatTheViewWritesReadsBack) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"DRAVINOX.CFG", "DRAVINOX.PEN"},
        {"C:\\PLOT\\MY PLOTTER.CFG", "\"QUOTED\".PEN"},
        {"A\"B C.CFG", "  LEADING.PEN"},
    };
    for (const auto& [configuration, pens] : names) {
        // Bit 0 is the saved flag and bit 1 the pen table flag, so 0 to 3 covers the four
        // combinations; 2 means not saved but valid.
        for (int flags = 0; flags < 4; ++flags) {
            SetUp();
            set_name(file_names.configuration_file_name, configuration.c_str());
            set_name(file_names.pen_table_file_name, pens.c_str());
            configuration_saved_flag = flags & 1;
            pen_table.file_valid = flags & 2;
            ASSERT_EQ(write_hand_over_file(), 1);
            std::string written = read_file("$CFGPEN.WF");
            EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
            // Wipes the names and inverts both flags, so that a read which returns 1 without
            // storing anything cannot pass. With flags 2 they stand at true and false here and
            // must come back as false and true.
            file_names = FileNames{};
            configuration_saved_flag = !(flags & 1);
            pen_table.file_valid = !(flags & 2);
            ASSERT_EQ(read_hand_over_file(), 1) << written;
            EXPECT_EQ(file_names.configuration_file_name, configuration) << written;
            EXPECT_EQ(file_names.pen_table_file_name, pens) << written;
            EXPECT_EQ(configuration_saved_flag, (flags & 1) != 0);
            EXPECT_EQ(pen_table.file_valid, (flags & 2) != 0);
        }
    }
    // Ordinary names give the plain line, as it always read.
    SetUp();
    set_name(file_names.configuration_file_name, "DRAVINOX.CFG");
    set_name(file_names.pen_table_file_name, "DRAVINOX.PEN");
    // The pen table flag is still false from SetUp, which gives the final 0 in the expected line.
    configuration_saved_flag = true;
    ASSERT_EQ(write_hand_over_file(), 1);
    EXPECT_EQ(read_file("$CFGPEN.WF"), "DRAVINOX.CFG DRAVINOX.PEN 1 0\r\n");
}

TEST_F(HandOverFile, NameTheRestartWouldRefuseIsNotHandedOver) {
    // The configuration name keeps its good value from SetUp, so the tab alone must cause the
    // refusal, and no file may be left behind.
    set_name(file_names.pen_table_file_name, "TAB\tBED.PEN");
    LineAnswers lines;
    EXPECT_EQ(write_hand_over_file(), 0);
    EXPECT_FALSE(file_exists("$CFGPEN.WF"));
    EXPECT_TRUE(contains(lines.output(), "Invalid parameter(s)")) << lines.output();
}
