// The main menu: the program's name, "Options:" and the items, one highlighted.
#include "screens/main_menu.h"

#include <string>

#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/console.h"

namespace {

// Draws the menu once and then runs a key loop until Enter returns the highlighted slot. menu_item
// builds a slot's place and message from a fixed table and the two offered flags in program_state.
// The count of shown slots is taken once on entry and bounds both the drawing and the stepping.
// The highlight moves by redrawing the old slot plain before the next one is highlighted.
struct MenuItem {
    int16_t column;
    int16_t row;
    int16_t message;
};

constexpr int item_column = 26;

// Slots 5 and 6 get their column when their item is offered.
MenuItem menu_item(int slot) {
    static constexpr MenuItem fixed[main_menu_slot_count] = {
        {item_column, 6, 8},  {item_column, 8, 7},  {item_column, 10, 9}, {item_column, 12, 10},
        {item_column, 14, 12}, {0, 16, 13},         {0, 18, 11},
    };
    MenuItem item = fixed[slot];
    if (slot == slot_view_report && program_state.report_file_offered) item.column = item_column;
    if (slot == slot_view_error_file && program_state.error_file_offered) item.column = item_column;
    return item;
}

void draw_plain(int slot) {
    MenuItem item = menu_item(slot);
    goto_xy(item.column, item.row);
    text_colour(7);
    // The four blanks on each side are as wide as ">>  " and "  <<", so a plain draw wipes the
    // markers.
    put_text(("    " + std::string(message_text(item.message)) + "    ").c_str());
}

void draw_highlighted(int slot) {
    MenuItem item = menu_item(slot);
    goto_xy(item.column, item.row);
    text_colour(7);
    put_text(">>  ");
    text_colour(11);
    put_text(message_text(item.message));
    text_colour(7);
    put_text("  <<");
}

}  // namespace

// Counting stops at the first slot with column 0, so with the report withheld the result is 5 even
// when the error file is offered.
int shown_menu_slots() {
    int count = 0;
    while (count < main_menu_slot_count && menu_item(count).column != 0) ++count;
    return count;
}

int main_menu(int start_slot) {
    program_state.activity = activity_main_menu;
    set_text_mode();
    text_attribute(7);
    clear_window();
    goto_xy(35, 1);
    text_colour(14);
    put_text("DRAVINOX");
    goto_xy(25, 4);
    text_colour(7);
    put_text(message_text(22));
    int count = shown_menu_slots();
    for (int slot = 0; slot < count; ++slot) draw_plain(slot);

    // A start slot that is not shown now falls back to 0.
    int slot = start_slot >= 0 && start_slot < count ? start_slot : 0;
    for (;;) {
        draw_highlighted(slot);
        show_key_help(main_menu_key_help);
        int key = read_key();
        draw_plain(slot);
        if (key == key_enter) return slot;
        if (key == key_space || key == key_down)
            slot = (slot + 1) % count;
        else if (key == key_up)
            slot = (slot + count - 1) % count;
        else
            beep();
    }
}
