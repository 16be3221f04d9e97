/*
 * Checks where messages, questions and status lines end up: on the rows of an in-memory screen, as
 * plain lines in a stream, or in the run report on disk. The menu flag and the current activity,
 * both in the shared program state, decide the route, so a test sets these before it reports
 * anything. The fixture swaps the line streams for temporary files and works in a temporary
 * directory. Typed answers go in through one stream or the console's key queue, and the results
 * are read back from the other stream, the console rows and the report file. Global state is reset
 * before and after a test, as counts, the progress line and remembered run messages would
 * otherwise carry over.
 */
#include "messages/reporting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "platform/console.h"
#include "platform/line_io.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// Remembers the question and status rows as they stood when each key was read.
class SnapshotConsole : public MemoryConsole {
public:
    // The rows are copied before the key is handed over, because report_message clears them once
    // it has its key. After the call there is nothing left to compare.
    int read_key() override {
        rows_at_keys.push_back({row_text(question_row), row_text(status_row)});
        attributes_at_keys.push_back(attribute_at(where_x(), question_row));
        return MemoryConsole::read_key();
    }
    struct Rows {
        std::string question, status;
    };
    // One entry for each key read, in reading order, so the size also tells how many times the
    // code waited.
    std::vector<Rows> rows_at_keys;
    std::vector<int> attributes_at_keys;
};

class Reporting : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        output = std::tmpfile();
        input = std::tmpfile();
        // Both files are installed before the test body runs, so plain lines and answers do not
        // touch the real terminal.
        line_streams.output = output;
        line_streams.input = input;
    }
    // The console and the line streams are taken out of the globals before the temporary files are
    // closed and the fixture's members go away, so that no global is left pointing at them.
    void TearDown() override {
        close_file(report_stream);
        close_file(input_stream);
        install_console(nullptr);
        line_streams = LineStreams{};
        std::fclose(output);
        std::fclose(input);
        reset_run_globals();
    }
    // A command-line conversion run: plain lines, copies into the run report.
    void command_line_run() {
        // With the menu off and a conversion run as the activity, all four routing rules are
        // false: messages become lines and an error does not wait for a key.
        program_state.menu_mode = false;
        program_state.main_menu_wanted = false;
        program_state.activity = activity_conversion_run;
        // Text mode turns each line end into CR LF, which is why the expected reports have "\r\n"
        // where the shown lines have "\n". A failed ASSERT leaves this helper but not the test
        // that called it.
        ASSERT_EQ(open_file(report_stream, "DRAVINOX.REP", "wt"), 1);
    }
    // The menus on the screen.
    void screen(int16_t activity) {
        program_state.menu_mode = true;
        program_state.activity = activity;
        install_console(&console);
        set_text_mode();
    }
    // Takes all the answers of a test at once. The rewind puts the reader at the first one, and C
    // requires such a repositioning between writing to a stream and reading from it.
    void answers(const char* text) {
        std::fputs(text, input);
        std::rewind(input);
    }
    // Closing first brings buffered lines to disk. Nothing can be added to the report afterwards,
    // so this is called after the last message of a test.
    std::string report() {
        close_file(report_stream);
        return read_file("DRAVINOX.REP");
    }
    // Holds everything written since the test began, not just the output of the last call.
    std::string shown() { return contents_of(output); }

    TempDirectory directory;
    std::FILE* output = nullptr;
    std::FILE* input = nullptr;
    MemoryConsole console;
};

}  // namespace

TEST_F(Reporting, RunErrorsAndWarningsGoToLinesAndIntoTheRunReport) {
    command_line_run();
    // Errors and warnings return 0; a question returns its answer. A null subject drops the ": "
    // as well.
    EXPECT_EQ(report_message("IN.HP", message_text(224), report_error), 0);
    EXPECT_EQ(report_message(nullptr, "Tool 3 will be bypassed", report_warning), 0);
    EXPECT_EQ(shown(), "IN.HP: No graphics element\n\aTool 3 will be bypassed\n\a");
    // The severity prefix goes to the report alone, and the bell to the shown lines alone.
    EXPECT_EQ(report(),
              "**** ERROR   : IN.HP: No graphics element\r\n"
              "**** WARNING : Tool 3 will be bypassed\r\n");
    EXPECT_EQ(reporting.error_count, 1);
    EXPECT_EQ(reporting.warning_count, 1);
    EXPECT_GT(reporting.last_write_result, 0);
}

TEST_F(Reporting, LinesAreCutAtEightyCharactersButNotAfterALongSubject) {
    program_state.menu_mode = false;
    program_state.activity = activity_plot_window_dialog;
    std::string subject(30, 's');
    std::string text(70, 't');
    // The row has 80 characters: 30 of subject and 2 of ": " leave room for 48 of the 70 t's.
    report_message(subject.c_str(), text.c_str(), report_warning);
    // With neither subject nor text, an empty line and a bell still come out, and the warning is
    // counted.
    report_message(nullptr, nullptr, report_warning);
    // Without a bound on the subject: a long subject (a long file name) keeps its ": " and
    // its whole text, which the row would have no room for.
    std::string long_subject(85, 'L');
    report_message(long_subject.c_str(), "kept", report_warning);
    // A subject of 39 characters already lifts the cut: the line comes out whole at 39 + 2 + 70 =
    // 111 characters.
    std::string half_row(39, 'h');
    report_message(half_row.c_str(), text.c_str(), report_warning);
    EXPECT_EQ(shown(), subject + ": " + std::string(48, 't') + "\n\a" + "\n\a" + long_subject + ": kept\n\a" +
                           half_row + ": " + text + "\n\a");
    EXPECT_EQ(reporting.warning_count, 4);
}

TEST_F(Reporting, LineQuestionsRepeatUntilYesOrNo) {
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    // "maybe" and the empty line both bring the question back, so the default passed in does not
    // answer for an empty line. "yes please" is accepted by its first letter. That makes three
    // askings.
    answers("maybe\n\nyes please\n");
    EXPECT_EQ(ask_user("Existing file(s) will be replaced", answer_no), answer_yes);
    const std::string asked = "Existing file(s) will be replaced(Y/N)\n";
    EXPECT_EQ(shown(), asked + asked + asked);
}

TEST_F(Reporting, LineAnswersAreReadCaseInsensitively) {
    struct Case {
        const char* typed;
        int answer;
    };
    // The last case is the end of the input: it counts as no although the default passed is yes,
    // so a run without anyone to answer stops instead of asking forever.
    const Case cases[] = {{"y\n", answer_yes}, {"Y\n", answer_yes}, {"n\n", answer_no},
                          {"No\n", answer_no}, {"x\nN\n", answer_no}, {"", answer_no}};
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    for (const Case& c : cases) {
        std::FILE* typed = std::tmpfile();
        std::fputs(c.typed, typed);
        std::rewind(typed);
        line_streams.input = typed;
        EXPECT_EQ(ask_user("Continue? ", answer_yes), c.answer) << c.typed;
        std::fclose(typed);
    }
    // The last case's file is closed by now and must not stay installed as the input.
    line_streams.input = input;
}

TEST_F(Reporting, QuestionsOfARunAreCopiedWithoutPrefix) {
    command_line_run();
    answers("n\n");
    // The message is shown first, then "Continue?" on a line of its own. The report gets the
    // message but not the question that follows it.
    EXPECT_EQ(report_message("PA", "Unsupported comand", report_question), answer_no);
    EXPECT_EQ(shown(), "PA: Unsupported comand\n\aContinue? (Y/N)\n");
    EXPECT_EQ(report(), "PA: Unsupported comand\r\n");
}

TEST_F(Reporting, YesDuringARunShowsTheRunKeyHelpAndTheProgressLineAgain) {
    command_line_run();
    // Light grey text with dots during a run is remembered as the progress line, which is what the
    // yes below brings back under the key help.
    show_status("Reading DRAW.HP...", 7);
    answers("y\n");
    EXPECT_EQ(report_message(nullptr, "User break!", report_question), answer_yes);
    EXPECT_EQ(shown(),
              "Reading DRAW.HP...\nUser break!\n\aContinue? (Y/N)\n"
              "Press:  [ESC] for cancel\nReading DRAW.HP...\n");
    // The run report holds each line once.
    EXPECT_EQ(report(), "Reading DRAW.HP...\r\nUser break!\r\n");
}

TEST_F(Reporting, ProgressLineIsOnlyALightGreyLineWithDotsDuringARun) {
    struct Case {
        int16_t activity;
        const char* text;
        int colour;
        bool remembered;
    };
    // The three cases that are not remembered each break one condition: the colour, the dots, or
    // the activity being a run.
    const Case cases[] = {
        {activity_conversion_run, "Optimization...", 7, true},
        {activity_schematic_conversion, "Creating SCH file ...", 7, true},
        {activity_conversion_run, "Optimization...", 12, false},
        {activity_conversion_run, "Total improvement", 7, false},
        {activity_plot_window_dialog, "Optimization...", 7, false},
    };
    program_state.menu_mode = false;
    for (const Case& c : cases) {
        // Without this, a line remembered by an earlier case would still be there for a case that
        // should leave it empty.
        forget_progress_line();
        program_state.activity = c.activity;
        show_status(c.text, c.colour);
        EXPECT_EQ(std::string(reporting.progress_line), c.remembered ? c.text : "") << c.text;
    }
}

TEST_F(Reporting, ScreenStatusLineIsCentredOnRow23InLightRed) {
    screen(activity_main_menu);
    EXPECT_EQ(report_message(nullptr, "Bad thing", report_warning), 0);
    // Nine characters give 40 - 9 / 2 = 36 in whole numbers. Screen columns count from 1 and
    // string positions from 0, hence the 35 in the substr below.
    int column = centre_column("Bad thing");
    EXPECT_EQ(column, 36);
    EXPECT_EQ(console.row_text(status_row).substr(35, 9), "Bad thing");
    EXPECT_EQ(console.attribute_at(column, status_row), 12);
    // The cursor is put back on the first character of the message instead of staying behind its
    // end.
    EXPECT_EQ(where_x(), column);
    EXPECT_EQ(where_y(), status_row);
    EXPECT_EQ(console.bells, 1);
    EXPECT_EQ(console.keys_past_end, 0);  // a warning never waits
    EXPECT_EQ(shown(), "");
}

TEST_F(Reporting, ScreenErrorWaitsForOneKeyThenClearsTheRows) {
    screen(activity_main_menu);
    // Two keys are queued and one must remain: the wait takes a single key and leaves the rest to
    // whatever reads next.
    console.type_text("xz");
    report_message("CFG", "Bad configuration file", report_error);
    EXPECT_EQ(console.keys.size(), 1u);
    EXPECT_EQ(console.row_trimmed(question_row), "");
    EXPECT_EQ(console.row_trimmed(status_row), "");
    EXPECT_EQ(reporting.error_count, 1);
}

TEST_F(Reporting, PressAnyKeyIsShownWhileTheErrorWaits) {
    SnapshotConsole snapshot;
    install_console(&snapshot);
    program_state.menu_mode = true;
    program_state.activity = activity_main_menu;
    snapshot.type_text("k");
    report_message(nullptr, "Bad", report_error);
    ASSERT_EQ(snapshot.rows_at_keys.size(), 1u);
    const std::string press = "Press any key...";
    // The prompt has 16 characters, so it starts at column 40 - 8 = 32: 31 blanks before it and 33
    // after it fill the 80 columns.
    EXPECT_EQ(snapshot.rows_at_keys[0].question,
              std::string(31, ' ') + press + std::string(33, ' '));
    EXPECT_EQ(centre_column(press.c_str()), 32);
    EXPECT_EQ(snapshot.rows_at_keys[0].status.substr(centre_column("Bad") - 1, 3), "Bad");
    EXPECT_EQ(snapshot.row_trimmed(question_row), "");
    EXPECT_EQ(snapshot.row_trimmed(status_row), "");
}

TEST_F(Reporting, NothingWaitsOutsideThePauseRule) {
    struct Case {
        bool menu_mode;
        int16_t activity;
    };
    // Start-up is left out: an error there ends the program.
    const Case cases[] = {{false, activity_conversion_run}, {false, activity_graphics_view},
                          {false, activity_plot_window_dialog}};
    install_console(&console);
    for (const Case& c : cases) {
        program_state.menu_mode = c.menu_mode;
        program_state.activity = c.activity;
        report_message(nullptr, "Bad", report_error);
    }
    // No key was queued, so a single wait in any of the cases would have raised this count.
    EXPECT_EQ(console.keys_past_end, 0);
}

TEST_F(Reporting, GraphicsViewWithoutMenuWritesOverTheStatusRow) {
    program_state.menu_mode = false;
    program_state.activity = activity_graphics_view;
    install_console(&console);
    set_text_mode();
    goto_xy(1, status_row);
    // Column 80 is left blank, which accounts for the last space expected below. The three letters
    // land on columns 39 to 41, and the Z's on both sides stay because this activity does not
    // clear the row first.
    put_text(std::string(79, 'Z').c_str());
    show_status("abc", 7);
    EXPECT_EQ(console.row_text(status_row),
              std::string(38, 'Z') + "abc" + std::string(38, 'Z') + " ");
}

TEST_F(Reporting, LongStatusLinesStartAtColumnOne) {
    screen(activity_main_menu);
    // For 90 characters the centred column comes out as 0, which is no screen column, so writing
    // starts at 1. The text is cut at 80 to keep it from running on into the next row.
    std::string text(90, 'w');
    show_status(text.c_str(), 7);
    EXPECT_EQ(console.row_text(status_row), std::string(80, 'w'));
    EXPECT_EQ(console.row_trimmed(status_row + 1), "");
}

TEST_F(Reporting, CentreColumn) {
    struct Case {
        std::string text;
        int column;
    };
    // The column is 40 less half the length, the half rounded down, and not below 0: 3 characters
    // give 40 - 1 = 39, 79 give 40 - 39 = 1, and from 80 on it stays 0.
    const Case cases[] = {{"", 40},  {"abc", 39}, {"abcd", 38}, {std::string(79, 'x'), 1},
                          {std::string(80, 'x'), 0}, {std::string(81, 'x'), 0},
                          {std::string(200, 'x'), 0}};
    for (const Case& c : cases) EXPECT_EQ(centre_column(c.text.c_str()), c.column) << c.text.size();
}

TEST_F(Reporting, KeyHelpIsCentredWithTheCursorAfterPress) {
    screen(activity_main_menu);
    show_key_help(run_key_help);
    const std::string help = "Press:  [ESC] for cancel";
    // Here half the length is rounded up, unlike in centre_column; the two differ by one column
    // for odd lengths. The help has 24 characters, so it starts at 40 - 12 = 28.
    int start = 40 - (static_cast<int>(help.size()) + 1) / 2;
    EXPECT_EQ(console.row_text(key_help_row).substr(start - 1, help.size()), help);
    EXPECT_EQ(console.attribute_at(start, key_help_row), 7);
    // "Press:" takes six columns and a grey blank the seventh. The highlighted part begins with
    // the second blank, at column 35, ahead of the bracket.
    EXPECT_EQ(console.attribute_at(start + 7, key_help_row), 10);  // " [ESC]"
    EXPECT_EQ(where_x(), start + 6);
    EXPECT_EQ(where_y(), key_help_row);
}

TEST_F(Reporting, KeyHelpOfACommandLineRunIsAPlainLine) {
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    show_key_help(run_key_help);
    EXPECT_EQ(shown(), "Press:  [ESC] for cancel\n");
}

TEST_F(Reporting, TitleLineIsCentredOnItsRow) {
    install_console(&console);
    set_text_mode();
    show_title_line(1, configuration_title);
    // Two messages make up the title, each in its own colour. The second colour must begin exactly
    // where the first text ends, so that position is taken from the text's length and not fixed.
    std::string title = std::string(message_text(2)) + message_text(29);
    int start = 40 - (static_cast<int>(title.size()) + 1) / 2;
    EXPECT_EQ(console.row_text(1).substr(start - 1, title.size()), title);
    EXPECT_EQ(console.attribute_at(start, 1), 14);
    EXPECT_EQ(console.attribute_at(start + static_cast<int>(std::strlen(message_text(2))), 1), 15);
}

TEST_F(Reporting, RowsAreClearedOnlyUnderTheRowClearingRule) {
    install_console(&console);
    set_text_mode();
    for (int row : {question_row, status_row, key_help_row}) {
        goto_xy(1, row);
        put_text("text");
    }
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    clear_question_row();
    clear_status_row();
    EXPECT_EQ(console.row_trimmed(question_row), "text");
    EXPECT_EQ(console.row_trimmed(status_row), "text");
    // The key help row is cleared even where the rule keeps the other two rows as they are.
    clear_key_help_row();
    EXPECT_EQ(console.row_trimmed(key_help_row), "");
    // This activity alone satisfies the rule; the menu flag is still off.
    program_state.activity = activity_pen_table_editor;
    clear_question_row();
    clear_status_row();
    EXPECT_EQ(console.row_trimmed(question_row), "");
    EXPECT_EQ(console.row_trimmed(status_row), "");
}

TEST_F(Reporting, RoutingRules) {
    struct Case {
        bool menu_mode;
        int16_t activity;
        bool screen_messages, screen_key_help, row_clearing, pause;
    };
    // In every row of the table the pause is on exactly when messages go to the screen and rows
    // may be cleared. Start-up in menu mode has the clearing without the messages, and the
    // graphics view the messages without the clearing, so neither pauses.
    const Case cases[] = {
        {true, activity_start_up, false, true, true, false},
        {true, activity_main_menu, true, true, true, true},
        {true, activity_conversion_run, true, true, true, true},
        {false, activity_start_up, false, true, false, false},
        {false, activity_conversion_run, false, false, false, false},
        {false, activity_configuration_screen, true, true, true, true},
        {false, activity_pen_table_editor, true, true, true, true},
        {false, activity_graphics_view, true, true, false, false},
        {false, activity_plot_window_dialog, false, false, false, false},
        {false, activity_schematic_conversion, false, false, false, false},
    };
    for (const Case& c : cases) {
        program_state.menu_mode = c.menu_mode;
        program_state.activity = c.activity;
        EXPECT_EQ(screen_messages_rule(), c.screen_messages) << c.menu_mode << c.activity;
        EXPECT_EQ(screen_key_help_rule(), c.screen_key_help) << c.menu_mode << c.activity;
        EXPECT_EQ(row_clearing_rule(), c.row_clearing) << c.menu_mode << c.activity;
        EXPECT_EQ(pause_rule(), c.pause) << c.menu_mode << c.activity;
    }
}

TEST_F(Reporting, ScreenRoadWithoutAScreenFallsBackToLines) {
    // The rules choose the screen here, but no console was installed. The question must still
    // reach the user and take its answer from the line input.
    program_state.menu_mode = true;
    program_state.activity = activity_main_menu;
    answers("y\n");
    EXPECT_EQ(report_message("X", "Y", report_question), answer_yes);
    EXPECT_EQ(shown(), "X: Y\n\aContinue? (Y/N)\n");
}

TEST_F(Reporting, PositionOfTheInputFileLeadsTheSubject) {
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    write_file("DRAW.HP", std::string(40, ';'));
    ASSERT_EQ(open_file(input_stream, "DRAW.HP", "rb"), 1);
    char skipped[26];
    // After 26 bytes the file stands at 26, which is 1a in hexadecimal. The position reported is
    // that of the next byte to read, not of the start of the command.
    ASSERT_EQ(read_block(skipped, 1, 26, input_stream), 1);
    report_at_position("ZZ", "Unsupported comand", report_warning);
    EXPECT_EQ(shown(), "(fpos=0x1a) ZZ: Unsupported comand\n\a");
}

TEST_F(Reporting, RenameFailureIsReported) {
    program_state.menu_mode = false;
    program_state.activity = activity_plot_window_dialog;
    write_file("a.txt", "x");
    EXPECT_EQ(rename_or_report("A.TXT", "B.TXT"), 1);
    EXPECT_TRUE(file_exists("B.TXT"));
    // The first rename took the file away, so this one has no source. It returns 0 and reports the
    // old name as the subject.
    EXPECT_EQ(rename_or_report("A.TXT", "C.TXT"), 0);
    EXPECT_EQ(shown(), "A.TXT: rename error\n\a");
}

TEST_F(Reporting, TextFormatUsesTheCLocale) {
    EXPECT_EQ(text_format("%s %s...", "Reading", "DRAW.HP"), "Reading DRAW.HP...");
    EXPECT_EQ(text_format("%.2f|%i", 2.5, -3), "2.50|-3");
    // The result is 1002 characters long, to show that it is not cut to the size of a fixed
    // buffer.
    std::string long_text(1000, 'x');
    EXPECT_EQ(text_format("<%s>", long_text.c_str()), "<" + long_text + ">");
}

TEST_F(Reporting, ErrorAtStartUpEndsTheProgram) {
    program_state.activity = activity_start_up;
    program_state.menu_mode = false;
    // EXPECT_EXIT runs the call in a child process, since the error ends the program and would
    // take the test run with it.
    EXPECT_EXIT(report_message("-X", "Invalid option", report_error), ::testing::ExitedWithCode(1), "");
}

TEST_F(Reporting, ExitDeletesWorkFilesAndTheViewersTemporaries) {
    for (const char* name : {"TR1.$WF", "SG1.$WF", "TMP.$WF", "$VIEW.SCH", "$TMP.PEN", "$TMP.CFG",
                             "$CFGPEN.WF", "KEEP.TXT"})
        write_file(name, "x");
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    ASSERT_EQ(open_report_file(report_stream, "DRAVINOX.REP", nullptr), 1);
    // The child process deletes the files on its way out, and the test then looks for the result
    // in the directory.
    EXPECT_EXIT(exit_program(3), ::testing::ExitedWithCode(3), "");
    for (const char* gone : {"TR1.$WF", "SG1.$WF", "TMP.$WF", "$VIEW.SCH", "$TMP.PEN", "$TMP.CFG",
                             "$CFGPEN.WF"})
        EXPECT_FALSE(file_exists(gone)) << gone;
    EXPECT_TRUE(file_exists("KEEP.TXT"));
    EXPECT_TRUE(file_exists("DRAVINOX.REP"));
}

// A program that never held the directory's lock (a mistyped run beside a working one) leaves
// the work files to the run they belong to.
TEST_F(Reporting, ExitWithoutTheLockLeavesTheWorkFiles) {
    for (const char* name : {"TR1.$WF", "SG1.$WF", "TMP.$WF"}) write_file(name, "x");
    program_state.menu_mode = false;
    program_state.activity = activity_start_up;
    EXPECT_EXIT(exit_program(1), ::testing::ExitedWithCode(1), "");
    for (const char* kept : {"TR1.$WF", "SG1.$WF", "TMP.$WF"}) EXPECT_TRUE(file_exists(kept)) << kept;
}

TEST_F(Reporting, ExitClosesTheRunReportAfterWaitPlease) {
    command_line_run();
    // Written straight to the stream, so it reaches the file when the exiting program closes the
    // report. The file is read before this process closes its own copy of the stream.
    std::fputs("header\n", report_stream.stream);
    EXPECT_EXIT(exit_program(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file("DRAVINOX.REP"), "header\r\nWait please ...\r\n\r\n");
}

// A run shows and reports ten lines of one message; the rest are counted, and one line at the
// end tells how many. Messages of another subject or text count apart; so do runs.
TEST_F(Reporting, ARunShowsABoundedNumberOfLinesOfOneMessage) {
    command_line_run();
    // Ten of the 25 are shown and 15 held back, but all of them count as warnings: 25 and the one
    // for V make 26.
    for (int i = 0; i < 25; ++i) report_message("W", "Same warning", report_warning);
    report_message("V", "Same warning", report_warning);
    EXPECT_EQ(reporting.warning_count, 26);
    // Has to come before report(), which closes the file the summary line goes to.
    report_held_back_lines();
    std::string lines = shown();
    std::size_t shown_lines = 0;
    // The newline in the search text keeps the summary out of the count, as there the same words
    // are followed by ": 15 more".
    for (std::size_t at = lines.find("W: Same warning\n"); at != std::string::npos; at = lines.find("W: Same warning\n", at + 1))
        ++shown_lines;
    EXPECT_EQ(shown_lines, 10u);
    EXPECT_NE(lines.find("V: Same warning\n"), std::string::npos);
    EXPECT_NE(lines.find("W: Same warning: 15 more like this, not shown\n"), std::string::npos) << lines;
    EXPECT_NE(report().find("W: Same warning: 15 more like this, not shown\r\n"), std::string::npos);
    // Outside a run nothing is held back.
    program_state.activity = activity_plot_window_dialog;
    // Empties the list left by the run above, so that finding it empty at the end shows the twelve
    // new messages added nothing.
    forget_run_messages();
    for (int i = 0; i < 12; ++i) report_message("W", "Same warning", report_warning);
    EXPECT_TRUE(reporting.run_messages.empty());
}

// An input error's question answered yes is not asked again in the run: later ones count as
// warnings of the run. A user break is asked every time.
TEST_F(Reporting, AnInputQuestionAnsweredYesIsNotAskedAgain) {
    command_line_run();
    // Three answers for five questions: the first ZZ, QQ and the first user break take one each,
    // the second ZZ takes none, and the last break finds the input at its end, which means no.
    answers("Y\nY\nY\n");
    write_file("IN.HP", std::string(40, ';'));
    ASSERT_EQ(open_file(input_stream, "IN.HP", "rb"), 1);
    EXPECT_EQ(report_at_position("ZZ", "Unsupported comand", report_question), answer_yes);
    EXPECT_EQ(report_at_position("ZZ", "Unsupported comand", report_question), answer_yes);
    EXPECT_EQ(reporting.warning_count, 1);
    // Another mnemonic is another kind of error.
    EXPECT_EQ(report_at_position("QQ", "Unsupported comand", report_question), answer_yes);
    EXPECT_EQ(report_message(nullptr, "User break!", report_question), answer_yes);
    EXPECT_EQ(report_message(nullptr, "User break!", report_question), answer_no);  // no answer left
    std::string lines = shown();
    std::size_t asked = 0;
    for (std::size_t at = lines.find("Continue? "); at != std::string::npos; at = lines.find("Continue? ", at + 1)) ++asked;
    // Four and not five: the repeated ZZ returned yes without asking, while the second break was
    // asked again although the first had been answered yes.
    EXPECT_EQ(asked, 4u) << lines;
    std::string written = report();
    // The first ZZ went into the report as a question, without a prefix, so the prefix here can
    // only come from the second. Position zero is written as plain 0, without the 0x.
    EXPECT_NE(written.find("**** WARNING : (fpos=0) ZZ: Unsupported comand\r\n"), std::string::npos) << written;
}
