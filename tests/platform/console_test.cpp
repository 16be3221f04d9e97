/*
 * Runs the text-mode console functions against a MemoryConsole, which keeps the cells, attributes,
 * cursor state, scripted keys and bell count where the tests can read them. The functions work on
 * whichever console is installed, so the fixture installs its own before each test and takes it
 * out afterwards. Positions given to the functions count from 1 inside the current window, while
 * the checks on the console use screen positions.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PlatformConsole : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the mode is set, so that the mode reaches this console.
        install_console(&console);
        set_text_mode();
    }
    // Runs before the fixture's members are destroyed, so the installed pointer does not outlive
    // the console it points to.
    void TearDown() override { install_console(nullptr); }

    MemoryConsole console;
};

}  // namespace

TEST_F(PlatformConsole, TextGoesIntoCellsInTheCurrentColours) {
    goto_xy(5, 3);
    text_colour(12);
    text_background(1);
    put_text("AB");
    EXPECT_EQ(console.character_at(5, 3), 'A');
    EXPECT_EQ(console.character_at(6, 3), 'B');
    // The background is the high four bits and the text colour the low four: 1 and 12 make 0x1C.
    // The untouched cell at column 7 still has 0x07.
    EXPECT_EQ(console.attribute_at(5, 3), 0x1C);
    EXPECT_EQ(console.attribute_at(7, 3), 0x07);
    EXPECT_EQ(where_x(), 7);
    EXPECT_EQ(where_y(), 3);
    text_attribute(0x70);
    console_printf("%d|%s", 42, "x");
    EXPECT_EQ(console.row_trimmed(3), "    AB42|x");
    EXPECT_EQ(console.attribute_at(9, 3), 0x70);
}

TEST_F(PlatformConsole, PositionsOutsideTheWindowAreIgnored) {
    set_window(10, 5, 19, 7);
    goto_xy(3, 2);
    // The window is 10 columns by 3 rows, so column 11, column 0 and row 4 all fall outside; each
    // call is dropped whole and the cursor stays at 3, 2.
    goto_xy(11, 1);
    goto_xy(0, 1);
    goto_xy(1, 4);
    EXPECT_EQ(where_x(), 3);
    EXPECT_EQ(where_y(), 2);
    put_character('X');
    // Window position 3, 2 is screen column 10 + 3 - 1 = 12 and row 5 + 2 - 1 = 6.
    EXPECT_EQ(console.character_at(12, 6), 'X');
    // An impossible window is refused and the old one stays.
    set_window(20, 5, 19, 7);
    // The window before had its left edge right of its right edge; this one reaches past column
    // 80.
    set_window(1, 1, 81, 25);
    TextInfo info;
    get_text_info(info);
    EXPECT_EQ(info.left, 10);
    EXPECT_EQ(info.top, 5);
    EXPECT_EQ(info.right, 19);
    EXPECT_EQ(info.bottom, 7);
}

TEST_F(PlatformConsole, OutputWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
    set_window(10, 5, 19, 7);  // 10 columns, 3 rows
    put_text("0123456789abcdefghij");
    // Offsets in the row text count from 0, so 9 is screen column 10, the window's left edge.
    EXPECT_EQ(console.row_text(5).substr(9, 10), "0123456789");
    EXPECT_EQ(console.row_text(6).substr(9, 10), "abcdefghij");
    // Writing the last cell of the window scrolls it at once, as the DOS console does.
    put_text("ABCDEFGHIJ");
    EXPECT_EQ(console.row_text(5).substr(9, 10), "abcdefghij");
    EXPECT_EQ(console.row_text(6).substr(9, 10), "ABCDEFGHIJ");
    EXPECT_EQ(console.row_text(7).substr(9, 10), std::string(10, ' '));
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 3);
    put_text("Z");
    EXPECT_EQ(console.row_text(7).substr(9, 10), "Z         ");
    // Outside the window nothing moved.
    EXPECT_EQ(console.row_trimmed(4), "");
    EXPECT_EQ(console.row_text(5).substr(0, 9), std::string(9, ' '));
}

TEST_F(PlatformConsole, NewlineMovesDownWithoutReturningToColumnOne) {
    goto_xy(4, 2);
    // After "ab" the cursor is at column 6, and "\n" keeps it there, so "cd" starts at column 6.
    // Only "\r" brings "ef" back to column 1.
    put_text("ab\ncd\r\nef");
    EXPECT_EQ(console.row_trimmed(2), "   ab");
    EXPECT_EQ(console.row_trimmed(3), "     cd");
    EXPECT_EQ(console.row_trimmed(4), "ef");
}

TEST_F(PlatformConsole, ClearingAndDeletingRowsInsideTheWindow) {
    for (int row = 1; row <= 5; ++row) {
        goto_xy(1, row);
        put_text(std::string(80, static_cast<char>('0' + row)).c_str());
    }
    set_window(11, 2, 20, 4);
    goto_xy(5, 1);
    text_attribute(0x1E);
    // Window column 5 is screen column 15, so columns 15 to 20 are blanked in the current
    // attribute, and 14 keeps its text and colours.
    clear_to_end_of_row();
    EXPECT_EQ(console.row_text(2).substr(10, 10), "2222      ");
    EXPECT_EQ(console.row_text(2).substr(20), std::string(60, '2'));
    EXPECT_EQ(console.attribute_at(15, 2), 0x1E);
    EXPECT_EQ(console.attribute_at(14, 2), 0x07);

    goto_xy(1, 2);
    // Window row 2 is screen row 3: row 4 moves up into it and row 4 goes blank, only in columns
    // 11 to 20. Row 5 lies below the window and must not be pulled up.
    delete_row();
    EXPECT_EQ(console.row_text(3).substr(10, 10), "4444444444");
    EXPECT_EQ(console.row_text(4).substr(10, 10), std::string(10, ' '));
    EXPECT_EQ(console.row_text(4).substr(0, 10), "4444444444");
    EXPECT_EQ(console.row_text(5).substr(10, 10), "5555555555");

    clear_window();
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 1);
    EXPECT_EQ(console.row_text(3).substr(10, 10), std::string(10, ' '));
    EXPECT_EQ(console.row_text(3).substr(0, 10), "3333333333");
}

TEST_F(PlatformConsole, SavedRectanglesComeBackWithTheirAttributes) {
    goto_xy(1, 1);
    text_attribute(0x4F);
    put_text("Hello");
    // Two rows of five cells, each a character byte followed by its attribute; the second row
    // therefore starts at byte 10.
    std::vector<unsigned char> saved(2 * 5 * 2);
    ASSERT_EQ(save_rectangle(1, 1, 5, 2, saved.data()), 1);
    EXPECT_EQ(saved[0], 'H');
    EXPECT_EQ(saved[1], 0x4F);
    EXPECT_EQ(saved[10], ' ');
    EXPECT_EQ(saved[11], 0x07);
    text_attribute(0x07);
    clear_window();
    ASSERT_EQ(restore_rectangle(1, 1, 5, 2, saved.data()), 1);
    EXPECT_EQ(console.row_trimmed(1), "Hello");
    EXPECT_EQ(console.attribute_at(5, 1), 0x4F);
    EXPECT_EQ(save_rectangle(0, 1, 5, 2, saved.data()), 0);
    // The whole screen takes 4000 bytes.
    std::vector<unsigned char> screen(4000);
    EXPECT_EQ(save_rectangle(1, 1, 80, 25, screen.data()), 1);
}

TEST_F(PlatformConsole, ScrollingARectangleFillsWithTheGivenAttribute) {
    for (int row = 1; row <= 4; ++row) {
        goto_xy(1, row);
        put_text(std::string(10, static_cast<char>('a' + row - 1)).c_str());
    }
    scroll_rectangle(3, 1, 6, 4, 1, scroll_up, 0x70);
    EXPECT_EQ(console.row_text(1).substr(0, 10), "aabbbbaaaa");
    EXPECT_EQ(console.row_text(4).substr(0, 10), "dd    dddd");
    EXPECT_EQ(console.attribute_at(3, 4), 0x70);
    // The rectangle now holds b, c, d and blanks from top to bottom. Two rows down, the b row
    // lands in row 3, and rows 1 and 2 are blanked with 0x1F.
    scroll_rectangle(3, 1, 6, 4, 2, scroll_down, 0x1F);
    EXPECT_EQ(console.row_text(1).substr(0, 10), "aa    aaaa");
    EXPECT_EQ(console.row_text(3).substr(0, 10), "ccbbbbcccc");
    EXPECT_EQ(console.attribute_at(4, 2), 0x1F);
    // Zero rows blanks the whole rectangle, as the video BIOS does.
    scroll_rectangle(3, 1, 6, 4, 0, scroll_up, 0x07);
    EXPECT_EQ(console.row_text(3).substr(0, 10), "cc    cccc");
}

TEST_F(PlatformConsole, CursorHidesAndShows) {
    hide_cursor();
    EXPECT_FALSE(console.screen.cursor_visible);
    show_cursor();
    EXPECT_TRUE(console.screen.cursor_visible);
}

TEST_F(PlatformConsole, ScriptedKeysThenEscape) {
    console.type_keys({key_down, key_enter});
    console.type_text("y");
    EXPECT_TRUE(key_pressed());
    EXPECT_EQ(read_key(), key_down);
    EXPECT_EQ(read_key(), key_enter);
    EXPECT_EQ(read_key(), 'y');
    EXPECT_FALSE(key_pressed());
    // Once the script has run out, a read returns escape and is counted in keys_past_end, so code
    // that asks for more keys than were typed does not wait for ever.
    EXPECT_EQ(read_key(), key_escape);
    EXPECT_EQ(console.keys_past_end, 1);
    beep();
    put_character('\a');
    EXPECT_EQ(console.bells, 2);
}
