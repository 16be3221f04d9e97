// The text viewer on the in-memory screen: the framed window, scrolling by lines and pages,
// the sideways offset, and what it does with empty and missing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_services.h"
#include "screens/screen_support.h"
#include "screens/text_viewer.h"

namespace {

class TextViewer : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        text_viewer_state = TextViewerState{};
    }
    // Lines "line 1" ... "line n", CR LF after each but the last.
    static std::string numbered_lines(int count) {
        std::string text;
        for (int i = 1; i <= count; ++i) {
            text += "line " + std::to_string(i);
            if (i < count) text += "\r\n";
        }
        return text;
    }
    // The text of inside row r (1 to 20) at a step, trimmed: screen columns 2 to 79.
    std::string inside(std::size_t step, int row) const {
        std::string text = console.row_at(step, row + 1).substr(1, 78);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
};

TEST_F(TextViewer, OpensAFramedWindowWithTheFileNameAndTwentyLines) {
    write_file("DRAVINOX.REP", numbered_lines(30));
    goto_xy(1, 24);
    put_text("under the window");
    keys({key_escape});
    EXPECT_EQ(view_text_file("DRAVINOX.REP"), 1);
    ASSERT_EQ(console.steps.size(), 1u);
    // The frame over rows 1 to 22, the title centred on its top edge in yellow.
    EXPECT_EQ(console.at(0).cells[0][0].character, 201);
    EXPECT_EQ(console.at(0).cells[21][79].character, 188);
    const std::string title = " DRAVINOX.REP ";
    // Written from column (80 - 14) / 2.
    EXPECT_EQ(console.row_at(0, 1).substr(32, title.size()), title);
    EXPECT_EQ(console.attribute_at_step(0, 33, 1), 14);
    EXPECT_EQ(console.attribute_at_step(0, 1, 1), 7);
    EXPECT_EQ(inside(0, 1), "line 1");
    EXPECT_EQ(inside(0, 20), "line 20");
    EXPECT_EQ(console.attribute_at_step(0, 2, 2), 0x0A);
    EXPECT_FALSE(console.at(0).cursor_visible);
    // The viewer's key help while it is open, with the arrow glyphs of message 20.
    const std::string help = "Press: [\x18\x19,PgUp,PgDn,Home,End] to move; [ESC] for cancel";
    EXPECT_EQ(console.trimmed_at(0, key_help_row),
              std::string(40 - (help.size() + 1) / 2 - 1, ' ') + help);
    // Esc puts back what was under the window and clears the key help.
    EXPECT_EQ(console.row_trimmed(1), "");
    EXPECT_EQ(console.row_trimmed(24), "under the window");
    EXPECT_EQ(console.row_trimmed(key_help_row), "");
    EXPECT_TRUE(console.screen.cursor_visible);
}

TEST_F(TextViewer, ScrollsByLinesAndPagesWithinTheText) {
    write_file("REPORT.TXT", numbered_lines(45));  // the last top line is 25
    struct Step {
        int key;
        int first, last;  // lines shown on inside rows 1 and 20 before the next key
    };
    const std::vector<Step> steps = {
        {key_down, 2, 21},      {key_down, 3, 22},  {key_up, 2, 21},     {key_page_down, 22, 41},
        {key_page_down, 25, 44}, {key_down, 25, 44}, {key_page_up, 5, 24}, {key_page_up, 1, 20},
        {key_up, 1, 20},        {key_end, 25, 44},  {key_home, 1, 20},
    };
    for (const Step& step : steps) console.keys.push_back(step.key);
    console.keys.push_back(key_escape);
    view_text_file("REPORT.TXT");
    ASSERT_EQ(console.steps.size(), steps.size() + 1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(inside(i + 1, 1), "line " + std::to_string(steps[i].first)) << i;
        EXPECT_EQ(inside(i + 1, 20), "line " + std::to_string(steps[i].last)) << i;
    }
    EXPECT_EQ(console.bells, 0);
}

TEST_F(TextViewer, AShortFileDoesNotMove) {
    write_file("SHORT.TXT", numbered_lines(5));
    keys({key_down, key_page_down, key_end, key_up, key_escape});
    view_text_file("SHORT.TXT");
    for (std::size_t step = 1; step < console.steps.size(); ++step) {
        EXPECT_EQ(inside(step, 1), "line 1") << step;
        EXPECT_EQ(inside(step, 5), "line 5") << step;
        EXPECT_EQ(inside(step, 6), "") << step;
    }
    EXPECT_EQ(console.bells, 0);
}

TEST_F(TextViewer, SidewaysOffsetShowsSeventySevenCharactersFromIt) {
    std::string long_line;
    for (int i = 0; i < 100; ++i) long_line += static_cast<char>('A' + i % 26);
    write_file("WIDE.TXT", long_line + "\r\nshort\r\n");
    std::vector<int> script(10, key_right);
    script.push_back(key_ctrl_left);
    script.push_back(key_ctrl_right);
    script.push_back(key_left);
    script.push_back('x');
    script.push_back(key_escape);
    console.keys.assign(script.begin(), script.end());
    view_text_file("WIDE.TXT");
    EXPECT_EQ(inside(0, 1), long_line.substr(0, 77));
    EXPECT_EQ(inside(10, 1), long_line.substr(10, 77));  // after 10 presses of Right
    EXPECT_EQ(inside(10, 2), "");                      // shorter than the offset: empty
    EXPECT_EQ(inside(11, 1), long_line.substr(0, 77));  // Ctrl+Left back to the first column
    EXPECT_EQ(inside(12, 1), long_line.substr(10, 77));
    EXPECT_EQ(inside(13, 1), long_line.substr(9, 77));
    EXPECT_EQ(console.bells, 1);  // x
    // The offset stays for the next view.
    EXPECT_EQ(text_viewer_state.first_column, 10);
    keys({key_escape});
    view_text_file("WIDE.TXT");
    EXPECT_EQ(inside(console.steps.size() - 1, 1), long_line.substr(9, 77));
}

TEST_F(TextViewer, LineFeedsAloneEndLinesToo) {
    write_file("DRAVINOX.ERR", "first\nsecond\r\nthird");
    keys({key_escape});
    view_text_file("DRAVINOX.ERR");
    EXPECT_EQ(inside(0, 1), "first");
    EXPECT_EQ(inside(0, 2), "second");
    EXPECT_EQ(inside(0, 3), "third");
}

TEST_F(TextViewer, EmptyFileDoesNothingAndAMissingOneIsReported) {
    write_file("EMPTY.TXT", "");
    EXPECT_EQ(view_text_file("EMPTY.TXT"), 0);
    EXPECT_TRUE(console.steps.empty());
    EXPECT_EQ(reporting.error_count, 0);

    keys({'k'});
    EXPECT_EQ(view_text_file("DRAVINOX.ERR"), 0);
    ASSERT_EQ(console.steps.size(), 1u);  // the error's "Press any key..."
    EXPECT_NE(console.row_at(0, status_row).find("DRAVINOX.ERR: No such file or directory"),
              std::string::npos);
    EXPECT_EQ(reporting.error_count, 1);
}

TEST_F(TextViewer, TheRunReportIsClosedFirstSoItIsComplete) {
    ASSERT_EQ(open_file(report_stream, "DRAVINOX.REP", "wt"), 1);
    std::fputs("written but not flushed", report_stream.stream);
    keys({key_escape});
    EXPECT_EQ(view_text_file("DRAVINOX.REP"), 1);
    EXPECT_FALSE(report_stream.is_open());
    EXPECT_EQ(inside(0, 1), "written but not flushed");
}

}  // namespace
