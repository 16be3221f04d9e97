// The question on row 22: a one-field Yes/No form of the screens, which report_message and
// ask_user use while a screen is in use.
#include <gtest/gtest.h>

#include <cstring>

#include "files/file_services.h"
#include "screens/screen_support.h"

namespace {

// Runs scripted keys through report_message and ask_user, then checks the answer, the screen
// pictures StepConsole saved at each key read, and the rows left afterwards. The fixture adds
// nothing to ScreenTest, whose SetUp installs the console and the screens. A test sets
// program_state.activity and queues its keys before it asks, because the call returns only once
// the question is answered. The last test takes the screens away and answers by a typed line
// instead.
class QuestionForm : public ScreenTest {};

TEST_F(QuestionForm, SpaceTogglesEnterOrAnArrowAcceptsEscIsNo) {
    struct Case {
        std::initializer_list<int> keys;
        int answer;
    };
    // Each Space flips the choice, which starts at No: two of them end at No again, and Esc gives
    // No even when Yes is showing.
    const Case cases[] = {
        {{key_enter}, answer_no},  // the default of report_message is no
        {{key_space, key_enter}, answer_yes},
        {{key_space, key_space, key_down}, answer_no},
        {{key_space, key_right}, answer_yes},
        {{key_space, key_escape}, answer_no},
        {{'q', key_space, key_up}, answer_yes},
        {{key_tab, key_left}, answer_no},  // Tab is no key of a choice: a bell
    };
    program_state.activity = activity_main_menu;
    for (const Case& c : cases) {
        // Keys left over from a failed case would otherwise answer the next question.
        console.keys.clear();
        keys(c.keys);
        // The bell count runs on through the loop, so each case compares with its own start.
        int bells = console.bells;
        EXPECT_EQ(report_message(nullptr, "Save?", report_question), c.answer);
        EXPECT_TRUE(console.keys.empty());
        EXPECT_EQ(console.row_trimmed(question_row), "");
        EXPECT_EQ(console.row_trimmed(status_row), "");  // cleared after the answer
        EXPECT_GE(console.bells, bells + 1);
    }
    EXPECT_EQ(console.keys_past_end, 0);
    EXPECT_EQ(lines.output(), "");
}

TEST_F(QuestionForm, TheQuestionIsCentredWithTheChoiceInLightCyan) {
    program_state.menu_mode = false;
    program_state.activity = activity_configuration_screen;
    keys({key_space, key_enter});
    const char* question = "Save this configuration? ";
    EXPECT_EQ(ask_user(question, answer_no), answer_yes);
    EXPECT_STREQ(message_text(1), question);
    // The question's label starts two columns left of its centring column.
    int column = centre_column(question) - 2;
    // A picture is taken before each key is handed out: step 0 shows No, step 1 shows Yes after
    // Space.
    ASSERT_EQ(console.steps.size(), 2u);
    // The question has 25 characters and No is padded to the 3 of Yes, so the choice starts at
    // column + 25.
    EXPECT_EQ(console.row_at(0, question_row),
              std::string(column - 1, ' ') + question + "No " +
                  std::string(80 - (column - 1) - 25 - 3, ' '));
    EXPECT_EQ(console.row_at(1, question_row).substr(column - 1, 28), std::string(question) + "Yes");
    EXPECT_EQ(console.attribute_at_step(0, column + 25, question_row), 11);
    EXPECT_EQ(console.attribute_at_step(0, column, question_row), 7);
    EXPECT_EQ(console.row_trimmed(question_row), "");
    // The form's key help is the main menu's.
    std::string help;
    for (const TextSegment* s = main_menu_key_help; s->message; ++s) help += message_text(s->message);
    // An odd length rounds up: 24 characters start at column 28, 25 at column 27.
    int start = 40 - (static_cast<int>(help.size()) + 1) / 2;
    EXPECT_EQ(console.row_at(0, key_help_row).substr(start - 1, help.size()), help);
}

TEST_F(QuestionForm, YesDuringAMenuRunBringsBackTheRunKeyHelpAndTheProgressLine) {
    program_state.activity = activity_conversion_run;
    ASSERT_EQ(open_file(report_stream, "DRAVINOX.REP", "wt"), 1);
    // Put up before the question, so there is a progress line to bring back.
    show_status("Reading DRAW.HP...", 7);
    keys({key_space, key_enter});
    EXPECT_EQ(report_message(nullptr, "User break!", report_question), answer_yes);
    EXPECT_EQ(console.row_trimmed(key_help_row), std::string(27, ' ') + "Press:  [ESC] for cancel");
    int column = centre_column("Reading DRAW.HP...");
    EXPECT_EQ(console.row_text(status_row).substr(column - 1, 18), "Reading DRAW.HP...");
    EXPECT_EQ(console.attribute_at(column, status_row), 7);
    close_file(report_stream);
}

TEST_F(QuestionForm, WithoutTheScreensAQuestionIsAPlainLine) {
    // TearDown calls this again, so a second removal must do no harm.
    remove_screens();
    program_state.activity = activity_main_menu;
    LineAnswers answered("y\n");
    EXPECT_EQ(ask_user("Continue? ", answer_no), answer_yes);
    EXPECT_EQ(answered.output(), "Continue? (Y/N)\n");
    EXPECT_EQ(console.keys_past_end, 0);
}

}  // namespace
