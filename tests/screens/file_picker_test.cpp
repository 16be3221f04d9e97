// The file picker on the in-memory screen: five names to a row, the highlight wrapping along
// a row, pages of 20 rows, pen-file sets listed once, and the picker roads of the file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/file_names.h"
#include "config/pen_table.h"
#include "screens/file_picker.h"
#include "screens/screen_support.h"

namespace {

class FilePicker : public ScreenTest {
protected:
    // Files F000.HP ... in name order.
    static void make_files(int count, const char* extension = "HP") {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "F%03d.%s", i, extension);
            write_file(name, "x");
        }
    }
    // The highlighted name at a step: the cells in attribute 70h inside the window.
    std::string highlighted(std::size_t step) const {
        std::string name;
        for (int row = 2; row <= 21; ++row)
            for (int column = 2; column <= 79; ++column)
                if (console.attribute_at_step(step, column, row) == 0x70)
                    name += static_cast<char>(console.at(step).cells[row - 1][column - 1].character);
        name.erase(name.find_last_not_of(' ') + 1);
        return name;
    }
    std::string inside(std::size_t step, int row) const {
        std::string text = console.row_at(step, row + 1).substr(1, 78);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    int pick(const char* pattern, std::initializer_list<int> script, int mode = pick_plain_files) {
        console.keys.assign(script.begin(), script.end());
        std::snprintf(result, sizeof result, "%s", pattern);
        return pick_file(result, result, mode);
    }
    char result[80] = {};
};

TEST_F(FilePicker, ListsTheNamesFiveToARowInAFramedWindow) {
    make_files(7);
    write_file("OTHER.TXT", "x");
    EXPECT_EQ(pick("*.HP", {key_enter}), 1);
    EXPECT_STREQ(result, "F000.HP");
    ASSERT_EQ(console.steps.size(), 1u);
    // Names at column 2 + 16 k of the inside, which starts at screen column 2.
    EXPECT_EQ(inside(0, 1), " F000.HP         F001.HP         F002.HP         F003.HP         F004.HP");
    EXPECT_EQ(inside(0, 2), " F005.HP         F006.HP");
    EXPECT_EQ(inside(0, 3), "");
    EXPECT_EQ(highlighted(0), "F000.HP");
    EXPECT_EQ(console.attribute_at_step(0, 3, 2), 0x70);
    EXPECT_EQ(console.attribute_at_step(0, 14, 2), 0x70);  // "%-12s": 12 cells
    EXPECT_EQ(console.attribute_at_step(0, 15, 2), 0x0A);
    EXPECT_EQ(console.row_at(0, 1).substr(36, 6), " *.HP ");
    EXPECT_EQ(console.attribute_at_step(0, 37, 1), 14);
    EXPECT_FALSE(console.at(0).cursor_visible);
    const std::string help = "Press: [\x18\x19,PgUp,PgDn,Home,End] to move; [RETURN] to accept";
    EXPECT_NE(console.row_at(0, key_help_row).find(help), std::string::npos);
    // Closed: the screen and the key help row are clear again, the cursor back.
    EXPECT_EQ(console.row_trimmed(2), "");
    EXPECT_EQ(console.row_trimmed(key_help_row), "");
    EXPECT_TRUE(console.screen.cursor_visible);
}

TEST_F(FilePicker, HighlightMovesAndWrapsAlongItsRow) {
    make_files(7);
    struct Step {
        int key;
        const char* highlighted;  // before the next key
    };
    // End on the seventh name; Right from it wraps to the sixth; Down on the last row stays.
    const std::vector<Step> steps = {
        {key_end, "F006.HP"},  {key_right, "F005.HP"}, {key_right, "F006.HP"}, {key_left, "F005.HP"},
        {key_left, "F006.HP"}, {key_up, "F001.HP"},    {key_left, "F000.HP"},  {key_left, "F004.HP"},
        {key_down, "F006.HP"}, {key_down, "F006.HP"},  {key_home, "F000.HP"},  {key_up, "F000.HP"},
    };
    for (const Step& step : steps) console.keys.push_back(step.key);
    console.keys.push_back(key_enter);
    std::snprintf(result, sizeof result, "*.HP");
    EXPECT_EQ(pick_file(result, result, pick_plain_files), 1);
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(highlighted(i + 1), steps[i].highlighted) << i;
    EXPECT_STREQ(result, "F000.HP");
}

TEST_F(FilePicker, PagesOfTwentyRowsAndScrollingAtTheEdges) {
    make_files(45 * 5);  // 45 rows: the top row goes from 0 to 25
    struct Step {
        int key;
        const char* first_row;  // the names of inside row 1, first one
        const char* highlighted;
    };
    const std::vector<Step> steps = {
        {key_page_down, "F100.HP", "F100.HP"},  // rows 21 to 40
        {key_page_down, "F125.HP", "F125.HP"},  // rows 26 to 45: top at its maximum
        {key_page_down, "F125.HP", "F125.HP"},
        {key_up, "F120.HP", "F120.HP"},         // at the top row: the list scrolls down
        {key_page_up, "F020.HP", "F020.HP"},
        {key_page_up, "F000.HP", "F000.HP"},
        {key_end, "F125.HP", "F224.HP"},
        {key_home, "F000.HP", "F000.HP"},
    };
    for (const Step& step : steps) console.keys.push_back(step.key);
    // 19 Downs reach the bottom row; the 20th scrolls the list up by one row.
    for (int i = 0; i < 20; ++i) console.keys.push_back(key_down);
    console.keys.push_back(key_escape);
    std::snprintf(result, sizeof result, "*.HP");
    EXPECT_EQ(pick_file(result, result, pick_plain_files), 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(inside(i + 1, 1).substr(1, 7), steps[i].first_row) << i;
        EXPECT_EQ(highlighted(i + 1), steps[i].highlighted) << i;
    }
    std::size_t last = console.steps.size() - 1;
    EXPECT_EQ(inside(last, 1).substr(1, 7), "F005.HP");
    EXPECT_EQ(inside(last, 20).substr(1, 7), "F100.HP");
    EXPECT_EQ(highlighted(last), "F100.HP");
    EXPECT_STREQ(result, "*.HP");  // Esc leaves the name as it was
}

TEST_F(FilePicker, APageMoveOntoTheShortLastRowKeepsTheHighlightOnAName) {
    make_files(40 * 5 + 2);  // 41 rows, the last with two names
    // Column 4 of the bottom row, then PgDn: the bottom row is now the last list row.
    std::vector<int> script(19, key_down);
    for (int i = 0; i < 4; ++i) script.push_back(key_right);
    script.push_back(key_page_down);
    script.push_back(key_page_down);
    script.push_back(key_enter);
    console.keys.assign(script.begin(), script.end());
    std::snprintf(result, sizeof result, "*.HP");
    EXPECT_EQ(pick_file(result, result, pick_plain_files), 1);
    EXPECT_STREQ(result, "F201.HP");
}

TEST_F(FilePicker, OtherKeysBeepAndRedrawThePage) {
    make_files(3);
    EXPECT_EQ(pick("*.HP", {'x', key_tab, key_right, key_enter}), 1);
    EXPECT_EQ(console.bells, 2);
    EXPECT_STREQ(result, "F001.HP");
}

TEST_F(FilePicker, PenFileSetsAreListedOnceAndKeepTheDirectory) {
    std::filesystem::create_directory("PLOTS");
    for (const char* name : {"PLOTS/DRAW.P01", "PLOTS/DRAW.P02", "PLOTS/PLAN.P05", "PLOTS/DRAW.P00",
                             "PLOTS/ZERO.P00", "PLOTS/NOTE.PEN", "PLOTS/ONE.P1"})
        write_file(name, "x");
    EXPECT_EQ(pick("PLOTS\\*.P??", {key_enter}, pick_pen_file_groups), 1);
    EXPECT_EQ(inside(0, 1), " DRAW.P??        PLAN.P??");
    EXPECT_STREQ(result, "PLOTS\\DRAW.P??");
}

TEST_F(FilePicker, NothingMatchingIsReportedWithThePattern) {
    write_file("ZERO.P00", "x");
    for (int mode : {pick_plain_files, pick_pen_file_groups}) {
        const char* pattern = mode == pick_plain_files ? "*.HP" : "*.P??";
        console.keys.assign({'k'});
        std::size_t before = console.steps.size();
        EXPECT_EQ(pick(pattern, {'k'}, mode), 0);
        ASSERT_EQ(console.steps.size(), before + 1);  // the error waits for a key
        EXPECT_NE(console.row_at(before, status_row).find(std::string(pattern) + ": Not found"),
                  std::string::npos);
    }
}

TEST_F(FilePicker, LongNamesAreShownCutWithAMark) {
    write_file("A_VERY_LONG_DRAWING_NAME.HP", "x");
    write_file("B.HP", "x");
    EXPECT_EQ(pick("*.HP", {key_enter}), 1);
    EXPECT_EQ(inside(0, 1), " A_VERY_LONG_DR~ B.HP");
    EXPECT_STREQ(result, "A_VERY_LONG_DRAWING_NAME.HP");
}

// The roads that open the picker while a screen is in use: a pattern as the input file, the
// pen table name, a pattern as the configuration to load.
TEST_F(FilePicker, TheInputFileCheckPicksFromThePattern) {
    write_file("ONE.HP", "IN;");
    write_file("TWO.HP", "IN;");
    program_state.activity = activity_plot_window_dialog;
    keys({key_right, key_enter});
    EXPECT_EQ(check_input_file("*.HP"), 1);
    EXPECT_STREQ(file_names.input_file_name, "TWO.HP");
    EXPECT_STREQ(file_names.input_file_pattern, "*.HP");
    EXPECT_EQ(stream_file_name(input_stream), std::string("TWO.HP"));
    close_file(input_stream);

    keys({key_escape});
    EXPECT_EQ(check_input_file("*.HP"), 0);  // cancelled
    EXPECT_FALSE(input_stream.is_open());
}

TEST_F(FilePicker, ThePenTableNamePicksToo) {
    write_file("A.PEN", "DRAVINOX_TOL_V1\n");
    write_file("B.PEN", "DRAVINOX_TOL_V1\n");
    char name[80] = "*";
    keys({key_right, key_enter});
    EXPECT_EQ(set_pen_table_file(name), 1);
    EXPECT_STREQ(file_names.pen_table_file_name, "B.PEN");
}

}  // namespace
