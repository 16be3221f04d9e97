#pragma once
// The main menu and the title panel shown before it.
#include <cstdint>

enum MainMenuSlot : int {
    slot_configure = 0,
    slot_edit_pen_table = 1,
    slot_run = 2,
    slot_view_graphics = 3,
    slot_exit = 4,
    slot_view_report = 5,
    slot_view_error_file = 6,
};
constexpr int main_menu_slot_count = 7;

// Shows the menu with the highlight on start_slot and returns the chosen slot.
int main_menu(int start_slot);
// The slots shown now: the leading slots whose column is set.
int shown_menu_slots();

// The title panel of a menu start, then its wait: 15 steps of 100 ms, ended by a key.
void show_title_panel();
