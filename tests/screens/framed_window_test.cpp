/*
 * Opens a framed window over text already on an in-memory console, checks the border, title and
 * colours cell by cell, then closes it and expects the old text and the full 80 by 25 text window
 * back. The fixture installs a fresh console before the test and uninstalls it while the object
 * still exists.
 */
#include "screens/framed_window.h"

#include <gtest/gtest.h>

#include "platform/console.h"

namespace {

class FramedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_console(&console);
        set_text_mode();
    }
    void TearDown() override { install_console(nullptr); }

    MemoryConsole console;
};

}  // namespace

TEST_F(FramedWindowTest, DrawsFrameAndTitleAndRestores) {
    goto_xy(1, 1);
    put_text("underneath");
    FramedWindow window;
    window.left = 1;
    window.top = 1;
    window.right = 80;
    window.bottom = 10;
    window.width = 80;
    window.height = 10;
    window.frame_attribute = 0x1F;
    window.title_attribute = 0x1E;
    window.normal_attribute = 0x17;
    window.title = "TEN CHARS!";
    ASSERT_EQ(open_framed_window(window), 1);
    EXPECT_EQ(console.character_at(1, 1), 201);
    EXPECT_EQ(console.character_at(2, 1), 205);
    EXPECT_EQ(console.character_at(80, 1), 187);
    EXPECT_EQ(console.character_at(1, 5), 186);
    EXPECT_EQ(console.character_at(80, 5), 186);
    EXPECT_EQ(console.character_at(1, 10), 200);
    EXPECT_EQ(console.character_at(80, 10), 188);
    // Offset 34 in the row string is column 35, because strings count from 0 and columns from 1.
    EXPECT_EQ(console.row_text(1).substr(34, 10), "TEN CHARS!");
    EXPECT_EQ(console.attribute_at(35, 1), 0x1E);
    EXPECT_EQ(console.attribute_at(1, 1), 0x1F);
    EXPECT_EQ(console.attribute_at(2, 2), 0x17);
    // The inside is the window now.
    put_text("in");
    // No goto_xy precedes the write, so opening must also home the cursor to the interior's top
    // left, screen cell (2, 2).
    EXPECT_EQ(console.row_text(2).substr(1, 2), "in");
    close_framed_window(window);
    EXPECT_EQ(console.row_trimmed(1), "underneath");
    EXPECT_EQ(window.saved_screen.block, nullptr);
    TextInfo info;
    get_text_info(info);
    EXPECT_EQ(info.right, 80);
    EXPECT_EQ(info.bottom, 25);
}
