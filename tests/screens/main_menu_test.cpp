// The main menu and the title panel on the in-memory screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/main_menu.h"
#include "screens/screen_support.h"

namespace {

class MainMenu : public ScreenTest {};

// A row is 26 cells: a 4-cell marker, the text padded to 18, and a 4-cell marker. Starting at
// column 26, the text begins at 30 and the closing marker at 48, the columns whose colours are
// checked below.
const std::string highlighted_run = ">>  Run DRAVINOX        <<";

TEST_F(MainMenu, DrawsTheNameOptionsAndTheItemsWithTheHighlightOnTheStartSlot) {
    keys({key_enter});
    EXPECT_EQ(main_menu(slot_run), slot_run);
    EXPECT_EQ(program_state.activity, activity_main_menu);
    // The console keeps one screen per key read, so step 0 is the menu as drawn before Enter is
    // taken.
    ASSERT_EQ(console.steps.size(), 1u);
    EXPECT_EQ(console.row_at(0, 1).substr(34, 8), "DRAVINOX");
    EXPECT_EQ(console.attribute_at_step(0, 35, 1), 14);
    EXPECT_EQ(console.row_at(0, 4).substr(24, 8), "Options:");
    EXPECT_EQ(console.attribute_at_step(0, 25, 4), 7);
    const std::vector<std::pair<int, std::string>> rows = {
        {6, "    Configure DRAVINOX    "}, {8, "    Edit Pen Table        "},
        {10, highlighted_run},             {12, "    View graphics         "},
        {14, "    Exit DRAVINOX         "},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(console.row_at(0, row).substr(25, 26), text) << row;
    // Rows 16 and 18 belong to the report and error file items, which stay blank until they are
    // offered.
    for (int row : {16, 18}) EXPECT_EQ(console.trimmed_at(0, row), "") << row;
    EXPECT_EQ(console.attribute_at_step(0, 26, 10), 7);   // ">>  "
    EXPECT_EQ(console.attribute_at_step(0, 30, 10), 11);  // the text
    EXPECT_EQ(console.attribute_at_step(0, 48, 10), 7);   // "  <<"
    // 51 characters centred: from column 40 - 26.
    EXPECT_EQ(console.trimmed_at(0, key_help_row),
              std::string(13, ' ') + "Press:  [Space] for next option; [RETURN] to accept");
    EXPECT_EQ(console.attribute_at_step(0, 21, key_help_row), 10);  // " [Space]"
    // After the choice the highlight is gone.
    EXPECT_EQ(console.row_text(10).substr(25, 26), "    Run DRAVINOX          ");
}

// Each case feeds a script of keys ending in Enter and compares the returned slot and the number
// of beeps. For example, from Configure, Down reaches Edit Pen Table and Space reaches Run.
// Offering the report adds a sixth item, so Up from the first item then lands there instead of on
// Exit.
TEST_F(MainMenu, KeysMoveTheHighlightAndWrap) {
    struct Case {
        const char* name;
        int start;
        bool report_offered;
        std::vector<int> keys;
        int chosen;
        int bells;
    };
    const Case cases[] = {
        {"Enter takes the start slot", slot_run, false, {key_enter}, slot_run, 0},
        {"Down and Space move on", slot_configure, false, {key_down, key_space, key_enter}, slot_run, 0},
        {"Down wraps to the first", slot_exit, false, {key_down, key_enter}, slot_configure, 0},
        {"Up wraps to the last", slot_configure, false, {key_up, key_enter}, slot_exit, 0},
        {"other keys beep", slot_run, false, {'x', key_left, key_escape, key_enter}, slot_run, 3},
        {"a run offers the report viewer", slot_configure, true, {key_up, key_enter}, slot_view_report, 0},
        {"a start slot no longer shown falls back", slot_view_report, false, {key_enter}, slot_configure, 0},
    };
    for (const Case& c : cases) {
        program_state.report_file_offered = c.report_offered;
        console.keys.assign(c.keys.begin(), c.keys.end());
        // The bell count runs on through the cases, so each one is measured from its own starting
        // value.
        int bells = console.bells;
        EXPECT_EQ(main_menu(c.start), c.chosen) << c.name;
        EXPECT_EQ(console.bells - bells, c.bells) << c.name;
    }
}

TEST_F(MainMenu, LaterItemsAreShownOnlyAsLeadingSlots) {
    program_state.error_file_offered = true;  // without the report item, not shown
    // The slots shown are a leading run without gaps: an error file alone leaves 5, and adding the
    // report makes both appear, giving 7.
    EXPECT_EQ(shown_menu_slots(), 5);
    program_state.report_file_offered = true;
    EXPECT_EQ(shown_menu_slots(), 7);
    keys({key_up, key_enter});
    EXPECT_EQ(main_menu(slot_configure), slot_view_error_file);
    EXPECT_EQ(console.row_at(0, 16).substr(25, 26), "    View Report File      ");
    // Step 1 is the screen after Up wrapped from the first item to the seventh, while the menu
    // waits for Enter.
    EXPECT_EQ(console.row_at(1, 18).substr(25, 26), ">>  View DRAVINOX.ERR   <<");
}

TEST_F(MainMenu, RussianItemsAreTwentyTwoWide) {
    live_configuration.language = language_russian;
    keys({key_enter});
    main_menu(slot_exit);
    // With 22 characters of text the highlighted row is 30 cells, not the 26 of the English menu,
    // but it still starts at column 26. The text fills its field exactly, so no padding is added
    // here.
    std::string item = std::string(">>  ") + message_text(12) + "  <<";
    EXPECT_EQ(console.row_at(0, 14).substr(25, item.size()), item);
    EXPECT_EQ(std::string(message_text(12)).size(), 22u);
}

TEST_F(MainMenu, TitlePanelWaitsFifteenStepsOrUntilAKey) {
    show_title_panel();
    // Light grey screen, black shadow, light red panel (attribute bit 7: a light background).
    EXPECT_EQ(console.attribute_at(1, 1), 0x70);
    EXPECT_EQ(console.attribute_at(80, 25), 0x70);
    // The panel covers columns 7 to 75 and rows 5 to 21. Its shadow lies two columns left and one
    // row down, so it ends at column 73 on row 22 and column 74 there is background again.
    EXPECT_EQ(console.attribute_at(5, 22), 0x00);
    EXPECT_EQ(console.attribute_at(73, 22), 0x00);
    EXPECT_EQ(console.attribute_at(6, 6), 0x00);
    EXPECT_EQ(console.attribute_at(74, 22), 0x70);
    EXPECT_EQ(console.attribute_at(7, 5), 0xC0);
    EXPECT_EQ(console.attribute_at(75, 21), 0xC0);
    // In panel coordinates: the product line at (23, 3), the name at (31, 5).
    EXPECT_EQ(cells(console, 29, 7, 26), "Pen plotter file converter");
    EXPECT_EQ(console.attribute_at(29, 7), 0xCF);
    EXPECT_EQ(cells(console, 37, 9, 8), "DRAVINOX");
    EXPECT_EQ(console.attribute_at(37, 9), 0xCE);
    EXPECT_EQ(cells(console, 10, 20, 12), "Release 1.21");
    EXPECT_EQ(console.attribute_at(10, 20), 0xC7);
    // The BIOS clock runs at about 18.2 ticks a second, so 1500 ms gives 27.3, cut to 27 by the
    // integer division.
    EXPECT_EQ(bios_ticks(), 1500u * 182 / 10000);  // 15 waits of 100 ms
    EXPECT_EQ(console.keys_past_end, 0);
    // The full-screen window is back, with a black background.
    TextInfo info;
    get_text_info(info);
    EXPECT_EQ(info.left, 1);
    EXPECT_EQ(info.bottom, 25);
    EXPECT_EQ(info.attribute, 7);

    // The clock has to start again from 0 here, since the first showing left it at 27 ticks and
    // the check below expects none.
    use_manual_clock();
    keys({'q', key_enter});
    show_title_panel();
    EXPECT_EQ(bios_ticks(), 0u);  // the key ended the wait at once
    // Only the q is used up; the Enter stays queued for whatever reads the keyboard next.
    EXPECT_EQ(console.keys.size(), 1u);  // and was taken
}

}  // namespace
