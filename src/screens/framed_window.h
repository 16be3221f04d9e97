#pragma once
// The framed pop-up window of the text viewer and the file picker. Screen cells, 1-based.
#include <cstdint>

#include "files/file_services.h"

struct FramedWindow {
    uint8_t left = 1;
    uint8_t top = 1;
    uint8_t right = 80;
    uint8_t bottom = 25;
    uint8_t attribute = 7;
    uint8_t normal_attribute = 7;  // the inside
    uint8_t screen_mode = 3;
    uint8_t height = 25;           // rows, frame included
    uint8_t width = 80;            // columns, frame included
    uint8_t cursor_column = 1;
    uint8_t cursor_row = 1;
    uint8_t frame_attribute = 7;
    uint8_t title_attribute = 7;
    const char* title = "";
    BlockSlot saved_screen;        // the screen under the window, filled on opening
};
// Saves the screen under the window, draws frame and title, and makes the inside the current
// text window, cleared. 0 only when the saved-screen block cannot be had (nothing drawn).
// Closing is the caller's: close_framed_window puts everything back.
int open_framed_window(FramedWindow& window);
void close_framed_window(FramedWindow& window);
// The window of the file picker and the text viewer: rows 1 to 22 across the whole screen, a
// frame in colour 7 and the title in yellow. The title must outlive the window.
FramedWindow upper_screen_window(const char* title, uint8_t attribute);
