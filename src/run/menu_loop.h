#pragma once
// The roads of a menu start: the main menu loop and its dispatch to the screens, the runs and
// the view, and the loop of plot window dialog and runs (-R).

// Takes the terminal for the screens (the title panel first, unless resuming). Without a
// terminal the program says so and ends.
void start_menu_screens();
[[noreturn]] void main_menu_loop();
// Dialog, run, dialog ... until the dialog is left with Esc.
void dialog_and_runs();
// The view's loop: the view screen, then the view, until the view screen is left with Esc.
void graphics_view_loop();
// A Ctrl-C that comes while a key is awaited: "User break!" over the screen, which is then
// put back as it was.
void on_break_during_key_wait();
