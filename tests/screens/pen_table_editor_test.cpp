// The pen table editor on the in-memory screen: layouts and headings by output format, the
// cells and their checks, units, blocks and scrolling, the file-name field and the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/pen_table.h"
#include "screens/pen_table_editor.h"
#include "screens/screen_support.h"

namespace {

class PenTableEditor : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        fresh_table();
    }
    // A table as a load leaves it: every pen undefined, the editor's cursor at the top.
    void fresh_table() {
        pen_table = PenTableState{};
        pen_table.loaded = true;
        pen_table.file_valid = false;
        make_new_pen_table();
    }
    void output_format(int16_t format, PenRange range) {
        live_configuration.output_format = format;
        saved_configuration.output_format = format;
        output_pen_range = range;
    }
    void define(int pen, int8_t output_pen, uint16_t size = 0, uint8_t speed = 0) {
        pen_table.entries[pen].output_pen = output_pen;
        pen_table.entries[pen].pen_size = size;
        pen_table.entries[pen].pen_speed = speed;
    }
    std::string at(std::size_t step, int column, int row, std::size_t count) const {
        return console.row_at(step, row).substr(static_cast<std::size_t>(column - 1), count);
    }
    std::string now(int column, int row, std::size_t count) const { return cells(console, column, row, count); }
};

TEST_F(PenTableEditor, ApOutputHasTwoBlocksOfPensAndWidths) {
    output_format(format_ap7252a, {1, 3});
    define(1, 1, 300);
    keys({key_escape});
    EXPECT_EQ(pen_table_editor(false), 1);
    ASSERT_EQ(console.steps.size(), 1u);
    std::string title = std::string(message_text(2)) + message_text(30);
    EXPECT_NE(console.row_at(0, 1).find(title), std::string::npos);
    EXPECT_EQ(at(0, 61, 1, 18), "TAB = change units");
    EXPECT_EQ(console.trimmed_at(0, 2).substr(28), "HP 75xx  ---> AP-7252A          MM");
    EXPECT_EQ(console.attribute_at_step(0, 61, 2), 12);
    EXPECT_EQ(console.trimmed_at(0, 4), "    Default Pen Table file ............ DRAVINOX.PEN");
    EXPECT_EQ(console.attribute_at_step(0, 41, 4), 10);
    // Headings in white, both blocks, pens and width only.
    EXPECT_EQ(console.trimmed_at(0, 6), std::string(9, ' ') + "Pen        Pen      Pen" + std::string(17, ' ') +
                                            "Pen        Pen      Pen");
    EXPECT_EQ(console.trimmed_at(0, 7), std::string(9, ' ') + "No.        No.      size" + std::string(16, ' ') +
                                            "No.        No.      size");
    EXPECT_EQ(at(0, 10, 8, 25), std::string(25, '-'));
    EXPECT_EQ(at(0, 50, 8, 25), std::string(25, '-'));
    EXPECT_EQ(console.attribute_at_step(0, 10, 6), 15);
    // Pens 1 to 12 on rows 9 to 20 of the first block, 13 to 24 in the second.
    EXPECT_EQ(at(0, 10, 9, 24), "  1 --->     1     0.300");
    EXPECT_EQ(at(0, 10, 10, 24), "  2 --->   ---     -----");
    EXPECT_EQ(at(0, 50, 9, 24), " 13 --->   ---     -----");
    EXPECT_EQ(at(0, 50, 20, 24), " 24 --->   ---     -----");
    EXPECT_EQ(console.attribute_at_step(0, 21, 9), 11);  // the output pen of pen 1, edited
    EXPECT_EQ(console.trimmed_at(0, key_help_row).substr(16),
              "Enter the pen number; Press:  [ESC] for cancel");
    EXPECT_EQ(program_state.activity, activity_main_menu);  // put back
}

TEST_F(PenTableEditor, OutputPenEntries) {
    struct Case {
        const char* name;
        std::vector<int> typed;
        int8_t stored;
        const char* shown;    // the row of pen 1 from its output pen on, afterwards
        int attribute;        // of the output pen cell
        const char* status;   // on the status row while the error waits, or ""
    };
    const Case cases[] = {
        {"a pen in range", {'2'}, 2, "  2     -----", 7, ""},
        {"0 bypasses the pen, in light red", {'0'}, 0, "Bps     -----", 12, ""},
        {"a negative number is not defined", {'-', '7'}, -1, "---     -----", 7, ""},
        {"above the range: refused", {'4'}, -1, "---     -----", 7, "4: Bad Pen number (allowed 1...3)"},
        {"only digits, dot and minus", {'x'}, -1, "---     -----", 7, ""},
    };
    for (const Case& c : cases) {
        output_format(format_ap7252a, {1, 3});
        fresh_table();
        console.steps.clear();
        console.keys.assign(c.typed.begin(), c.typed.end());
        console.keys.push_back(key_enter);
        if (c.status[0]) console.keys.push_back('k');
        console.keys.push_back(key_escape);
        console.keys.push_back(key_escape);  // the save question
        pen_table_editor(false);
        EXPECT_EQ(pen_table.entries[1].output_pen, c.stored) << c.name;
        EXPECT_EQ(now(21, 9, 13), c.shown) << c.name;
        EXPECT_EQ(console.attribute_at(21, 9), c.attribute) << c.name;
        if (c.stored == 0) {
            EXPECT_EQ(console.attribute_at(29, 9), 12) << c.name;  // the rest of the row too
            EXPECT_EQ(console.attribute_at(10, 9), 7) << c.name;
        }
        if (c.status[0]) {
            bool shown = false;
            for (std::size_t step = 0; step < console.steps.size(); ++step)
                shown = shown || console.trimmed_at(step, status_row).find(c.status) != std::string::npos;
            EXPECT_TRUE(shown) << c.name;
        }
    }
}

TEST_F(PenTableEditor, UndefinedPensJumpBetweenBlocksAndDefinedOnesWalkTheirColumns) {
    output_format(format_ap7252a, {1, 3});
    define(1, 1, 300);
    // On pen 1 (defined): Right to its width, Right past the last column to the other block
    // (pen 13, undefined), Right back to pen 1, Left to pen 13 again, Left back, Enter twice.
    keys({key_right, key_right, key_right, key_left, key_left, key_enter, key_enter, key_escape});
    pen_table_editor(false);
    struct Where {
        int row, column;
    };
    const Where cursor[] = {{9, 21}, {9, 29}, {9, 61}, {9, 21}, {9, 61}, {9, 21}, {9, 29}, {10, 21}};
    ASSERT_GE(console.steps.size(), std::size(cursor));
    for (std::size_t step = 0; step < std::size(cursor); ++step) {
        EXPECT_EQ(console.at(step).cursor_row, cursor[step].row) << step;
        EXPECT_EQ(console.at(step).cursor_column, cursor[step].column) << step;
    }
}

TEST_F(PenTableEditor, WidthsInMillimetresAndInches) {
    struct Case {
        const char* name;
        bool inches;
        const char* typed;
        uint16_t stored;
        const char* shown;
        const char* refusal;
    };
    const Case cases[] = {
        {"6.477 mm is the largest width", false, "6.477", 6477, "6.477", ""},
        {"6.478 mm is too wide", false, "6.478", 300, "0.300", "6.478: Number must be less then   6.48 mm"},
        {"0.255 inch is the largest width", true, "0.255", 6477, "0.255", ""},
        {"0.256 inch is too wide", true, "0.256", 300, "0.012", "0.256: Number must be less then  0.255 inch"},
        {"0.1 inch", true, ".1", 2540, "0.100", ""},
        // 1.005 x 1000 is 1004.99999... in binary; truncated as it stands it would lose a micrometre.
        {"1.005 mm is 1005 micrometres", false, "1.005", 1005, "1.005", ""},
    };
    for (const Case& c : cases) {
        output_format(format_ap7252a, {1, 3});
        fresh_table();
        define(1, 1, 300);
        console.steps.clear();
        console.keys.clear();
        if (c.inches) console.keys.push_back(key_tab);
        console.keys.push_back(key_right);
        for (const char* p = c.typed; *p; ++p) console.keys.push_back(*p);
        console.keys.push_back(key_enter);
        if (c.refusal[0]) console.keys.push_back('k');
        console.keys.push_back(key_escape);
        console.keys.push_back(key_escape);
        pen_table_editor(false);
        EXPECT_EQ(pen_table.entries[1].pen_size, c.stored) << c.name;
        EXPECT_EQ(now(29, 9, 5), c.shown) << c.name;
        EXPECT_EQ(now(61, 2, 4), c.inches ? "INCH" : "MM  ") << c.name;
        bool refused = false;
        for (std::size_t step = 0; step < console.steps.size(); ++step)
            refused = refused || (c.refusal[0] && console.trimmed_at(step, status_row).find(c.refusal) != std::string::npos);
        EXPECT_EQ(refused, c.refusal[0] != '\0') << c.name;

    }
}

TEST_F(PenTableEditor, UsOutputUnitsStartInInches) {
    output_format(format_dmp51, {1, 14});
    live_configuration.output_units = units_us;
    define(1, 1, 254);
    keys({key_escape});
    pen_table_editor(false);
    EXPECT_EQ(now(61, 2, 4), "INCH");
    EXPECT_EQ(now(35, 9, 5), "0.010");
}

TEST_F(PenTableEditor, TwelveRowsScrollByPagesLinesHomeAndEnd) {
    output_format(format_hp75xx, {1, 24});
    struct Step {
        int key;
        int first_pen;  // on screen row 9 before the next key
        int cursor_row;
    };
    const std::vector<Step> steps = {
        {key_page_down, 13, 9}, {key_page_down, 13, 9}, {key_page_up, 1, 9}, {key_up, 1, 9},
        {key_end, 13, 20},      {key_down, 13, 20},     {key_home, 1, 9},    {key_down, 1, 10},
    };
    for (const Step& step : steps) console.keys.push_back(step.key);
    // Eleven more Downs reach the bottom row, the twelfth scrolls by one pen.
    for (int i = 0; i < 11; ++i) console.keys.push_back(key_down);
    console.keys.push_back(key_escape);
    pen_table_editor(false);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(std::stoi(console.row_at(i + 1, 9).substr(15, 3)), steps[i].first_pen) << i;
        EXPECT_EQ(console.at(i + 1).cursor_row, steps[i].cursor_row) << i;
    }
    std::size_t last = console.steps.size() - 1;
    EXPECT_EQ(std::stoi(console.row_at(last, 9).substr(15, 3)), 2);
    EXPECT_EQ(std::stoi(console.row_at(last, 20).substr(15, 3)), 13);
    EXPECT_EQ(console.bells, 0);
}

TEST_F(PenTableEditor, HeadingsAndColumnsFollowTheOutputFormat) {
    struct Case {
        const char* name;
        int16_t format;
        std::vector<std::pair<int, std::string>> row6;  // column, text
        std::vector<std::pair<int, std::string>> row9;
        std::vector<int> empty_columns_of_row9;
    };
    const Case cases[] = {
        {"HP 74xx: pens, widths and speeds in two blocks", format_hp74xx,
         {{2, "Pen"}, {30, "Pen"}, {45, "Pen"}, {73, "Pen"}},
         {{2, "  1 --->     1     0.300       10 "}, {45, " 13 --->   ---     -----      --- "}},
         {}},
        {"HP 75xx: all six columns", format_hp75xx,
         {{16, "Pen        Pen      Pen     Pen        Pen       Pen"}},
         {{16, "  1 --->     1     0.300       10       ---       --- "}},
         {}},
        {"CIL-5000: the force column has no heading", format_cil5000,
         {{16, "Pen        Pen      Pen     Pen        Pen"}},
         {{16, "  1 --->     1     0.300       10       ---       --- "}},
         {}},
        {"DMP-51: no acceleration or force", format_dmp51,
         {{16, "Pen        Pen      Pen     Pen"}},
         {{16, "  1 --->     1     0.300       10 "}},
         {55, 65}},
    };
    for (const Case& c : cases) {
        output_format(c.format, {1, 24});
        fresh_table();
        define(1, 1, 300, 10);
        console.keys.assign({key_escape});
        pen_table_editor(false);
        for (const auto& [column, text] : c.row6) EXPECT_EQ(now(column, 6, text.size()), text) << c.name;
        for (const auto& [column, text] : c.row9) EXPECT_EQ(now(column, 9, text.size()), text) << c.name;
        for (int column : c.empty_columns_of_row9) EXPECT_EQ(now(column, 9, 5), "     ") << c.name;
        EXPECT_EQ(console.row_trimmed(6).size(), c.row6.back().first - 1 + c.row6.back().second.size()) << c.name;
    }
}

TEST_F(PenTableEditor, SettingsAreCheckedFrom0To100) {
    output_format(format_hp75xx, {1, 24});
    define(1, 1, 300);
    // To the speed column, then 101 (refused), 55; acceleration 7 with Enter.
    keys({key_right, key_right, '1', '0', '1', key_enter, 'k', '5', '5', key_enter, '7', key_enter});
    keys({key_escape, key_escape});
    pen_table_editor(false);
    EXPECT_EQ(pen_table.entries[1].pen_speed, 55);
    EXPECT_EQ(pen_table.entries[1].pen_acceleration, 7);
    EXPECT_EQ(now(45, 9, 15), "  55         7 ");
    // The edit of a setting starts one column in, past the cell's blank.
    EXPECT_EQ(console.at(2).cursor_column, 46);
    bool refused = false;
    for (std::size_t step = 0; step < console.steps.size(); ++step)
        refused = refused || console.trimmed_at(step, status_row).find("101: Bad number (allowed 0...100)") !=
                                 std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(PenTableEditor, AnUndefinedPenEditsOnlyItsOutputPen) {
    output_format(format_hp75xx, {1, 24});
    pen_table.editor_column = 3;  // left on a setting column by an earlier edit
    keys({key_right, key_escape});
    pen_table_editor(false);
    EXPECT_EQ(console.at(0).cursor_column, 27);
    EXPECT_EQ(console.at(1).cursor_column, 27);  // Right: no other block to go to
}

TEST_F(PenTableEditor, FromTheMainMenuTheFileNameComesFirst) {
    // Esc in the file-name field leaves at once, without the save question.
    keys({key_escape});
    EXPECT_EQ(pen_table_editor(true), 1);
    ASSERT_EQ(console.steps.size(), 1u);
    EXPECT_EQ(console.trimmed_at(0, 23), "          Enter Pen Table filename : DRAVINOX.PEN");

    // A new name: a new table (its file does not exist), edited and saved on a yes.
    console.steps.clear();
    keys({'m', 'y', key_enter, '2', key_enter, key_escape, key_space, key_enter});
    EXPECT_EQ(pen_table_editor(true), 1);
    EXPECT_STREQ(file_names.pen_table_file_name, "MY.PEN");
    std::string file = read_file("MY.PEN");
    ASSERT_EQ(file.size(), 16u + 152u);
    EXPECT_EQ(file.substr(0, 16), "DRAVINOX_TOL_V1\n");
    EXPECT_EQ(file[16], format_hp75xx);
    EXPECT_EQ(file[17], format_ap7252a);
    EXPECT_EQ(static_cast<int8_t>(file[18 + 6]), 2);  // pen 1's output pen
    EXPECT_EQ(console.row_trimmed(4).substr(40), "MY.PEN");
}

TEST_F(PenTableEditor, NoSaveQuestionWithoutAnEdit) {
    output_format(format_ap7252a, {1, 3});
    keys({key_down, key_escape});
    pen_table_editor(false);
    EXPECT_EQ(console.steps.size(), 2u);
    EXPECT_FALSE(file_exists("DRAVINOX.PEN"));
}

TEST_F(PenTableEditor, DuringARunTheEditorRunsOverTheSavedScreen) {
    program_state.activity = activity_conversion_run;
    output_format(format_ap7252a, {1, 3});
    goto_xy(1, 10);
    put_text("the run's screen");
    // Change the table: yes; pen 1 gets output pen 3, Esc, no save; then continue: yes.
    keys({key_enter, '3', key_enter, key_escape, key_enter, key_enter});
    EXPECT_EQ(ask_change_pen_table("Pen pair not defined in Pen Table Pen number 1"), 1);
    EXPECT_EQ(pen_table.entries[1].output_pen, 3);
    EXPECT_EQ(console.row_trimmed(10), "the run's screen");
    EXPECT_EQ(program_state.activity, activity_conversion_run);
    // The editor was on the screen between the questions.
    EXPECT_NE(console.row_at(1, 9).find("  1 --->"), std::string::npos);
}

}  // namespace
