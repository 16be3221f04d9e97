// The break question during a key wait of the menus: asked over the screen, which comes back
// as it was after a yes.
#include <gtest/gtest.h>

#include "platform/line_io.h"
#include "run/menu_loop.h"
#include "screens/main_menu.h"
#include "screens/screen_support.h"

namespace {

class MenuBreak : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        break_requested = 0;
        set_break_hook(on_break_during_key_wait);
    }
    void TearDown() override {
        set_break_hook(nullptr);
        break_requested = 0;
        ScreenTest::TearDown();
    }
};

TEST_F(MenuBreak, ABreakInTheMenuAsksAndAYesPutsTheMenuBack) {
    keys({scripted_break, key_space, key_enter, key_down, key_enter});
    EXPECT_EQ(main_menu(slot_run), slot_view_graphics);
    ASSERT_EQ(console.steps.size(), 5u);
    // While the question waits: "User break!" on the status row, "Continue? " on row 22.
    EXPECT_NE(console.row_at(1, status_row).find("User break!"), std::string::npos);
    EXPECT_NE(console.row_at(1, question_row).find("Continue? No"), std::string::npos);
    // Then the menu as it stood, the highlight where it was.
    EXPECT_EQ(console.row_at(3, question_row), console.row_at(0, question_row));
    EXPECT_EQ(console.row_at(3, status_row), console.row_at(0, status_row));
    EXPECT_EQ(console.row_at(3, 10).substr(25, 26), ">>  Run DRAVINOX        <<");
    EXPECT_EQ(break_requested, 0);
}

TEST_F(MenuBreak, TheQuestionUsesTheWholeScreenInsideAFramedWindow) {
    // A break while the viewer's window is the text window: the question still stands on
    // row 22 of the screen, and the window is the viewer's again afterwards.
    set_window(2, 2, 79, 21);
    keys({scripted_break, key_space, key_enter, 'x'});
    EXPECT_EQ(read_key(), 'x');
    EXPECT_NE(console.row_at(1, question_row).find("Continue? No"), std::string::npos);
    TextInfo info;
    get_text_info(info);
    EXPECT_EQ(info.left, 2);
    EXPECT_EQ(info.bottom, 21);
}

}  // namespace
