#pragma once
// Text console services: every screen and message draws through these, on the active console.
// Positions are 1-based and relative to the active text window; texts are code page 866 bytes.
#include <cstddef>
#include <cstdint>

#include "platform/console_device.h"

// Key codes: the character code, or 256 + the scan code.
enum KeyCode : int {
    key_backspace = 8, key_tab = 9, key_enter = 13, key_escape = 27, key_space = 32,
    key_home = 327, key_up = 328, key_page_up = 329, key_left = 331, key_right = 333,
    key_end = 335, key_down = 336, key_page_down = 337, key_insert = 338, key_delete = 339,
    key_ctrl_left = 371, key_ctrl_right = 372,
};

// Makes console the active one (null: the built-in memory console). Not owned.
void install_console(Console* console);
Console& active_console();
// True while the active console has been started (the screen is in use).
bool screen_in_use();

void set_text_mode();   // 80 x 25 colour, the whole screen the window, cleared
void end_text_mode();   // gives the terminal back (safe when not started)
void update_screen();   // shows what was drawn

void goto_xy(int column, int row);  // outside the window: ignored
int where_x();
int where_y();
void text_colour(int colour);         // 0 to 15
void text_background(int colour);     // 0 to 7
void text_attribute(int attribute);   // foreground + 16 x background
void clear_window();
void clear_to_end_of_row();
void delete_row();
void put_character(int character);
void put_text(const char* text);
// One cell of the window in the current attribute; the cursor does not move, nothing wraps.
void put_character_at(int column, int row, int character);
int console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void set_window(int left, int top, int right, int bottom);
void get_text_info(TextInfo& info);
// 2 bytes a cell (character, attribute), row by row; screen coordinates.
int save_rectangle(int left, int top, int right, int bottom, void* buffer);
int restore_rectangle(int left, int top, int right, int bottom, const void* buffer);
void hide_cursor();
void show_cursor();
enum ScrollDirection : int { scroll_up = 0, scroll_down = 1 };
void scroll_rectangle(int left, int top, int right, int bottom, int rows, int direction,
                      int attribute);
// Waits for a key. A Ctrl-C that arrives while waiting is handed to the break hook first.
int read_key();
bool key_pressed();
void beep();

// What a Ctrl-C (or an end signal) during a key wait sets going: the run installs the
// "User break!" question. Without a hook the break waits for the next progress check.
void set_break_hook(void (*hook)());
