/*
 * Draws a titled double-line frame over part of the screen and puts back what it covered when
 * closed. Opening keeps the covered cells in the window's own block, and the former text window,
 * colours and cursor in a record shared by all windows. Closing needs both, so it belongs only
 * after an opening that returned 1.
 */
#include "screens/framed_window.h"

#include <cstring>

#include "platform/console.h"

namespace {

// One level only: a second framed window opened before the first is closed overwrites it.
struct FramedWindowSave {
    TextInfo text_window;
};
FramedWindowSave framed_window_save;

// Code page 866 box-drawing characters of the frame.
constexpr int frame_top_left = 201, frame_top_right = 187, frame_bottom_left = 200,
              frame_bottom_right = 188, frame_horizontal = 205, frame_vertical = 186;

}  // namespace

int open_framed_window(FramedWindow& window) {
    std::size_t cells = static_cast<std::size_t>(window.height) * window.width;
    // The edges are inclusive: 1 to 80 by 1 to 22 covers 1760 cells, or 3520 bytes at a character
    // and an attribute each.
    std::size_t covered = static_cast<std::size_t>(window.bottom - window.top + 1) *
                          static_cast<std::size_t>(window.right - window.left + 1);
    if (covered > cells) cells = covered;  // the saved area must hold the whole rectangle
    // On failure the screen and the shared record are still unchanged.
    if (!alloc_block(window.saved_screen, cells * 2)) return 0;
    get_text_info(framed_window_save.text_window);
    save_rectangle(window.left, window.top, window.right, window.bottom, window.saved_screen.block);

    // One spare row below the frame, where the screen has one, keeps the lower right corner off
    // the window's last cell.
    int bottom = window.bottom < screen_height ? window.bottom + 1 : window.bottom;
    set_window(window.left, window.top, window.right, bottom);
    text_attribute(window.frame_attribute);
    int width = window.width;
    int height = window.height;
    put_character_at(1, 1, frame_top_left);
    for (int column = 2; column < width; ++column) put_character_at(column, 1, frame_horizontal);
    put_character_at(width, 1, frame_top_right);
    for (int row = 2; row < height; ++row) {
        put_character_at(1, row, frame_vertical);
        put_character_at(width, row, frame_vertical);
    }
    put_character_at(1, height, frame_bottom_left);
    for (int column = 2; column < width; ++column) put_character_at(column, height, frame_horizontal);
    put_character_at(width, height, frame_bottom_right);

    text_attribute(window.title_attribute);
    const char* title = window.title ? window.title : "";
    int length = static_cast<int>(std::strlen(title));
    // A title of 10 characters in a width of 80 starts at column 35. One wider than the frame
    // starts at 1 and is cut at the right edge.
    int column = (width - length) / 2;
    if (column < 1) column = 1;
    for (int i = 0; i < length && column + i <= width; ++i)
        put_character_at(column + i, 1, static_cast<unsigned char>(title[i]));

    // From here on positions count from 1 inside the frame, and clearing cannot touch it.
    set_window(window.left + 1, window.top + 1, window.right - 1, window.bottom - 1);
    text_attribute(window.normal_attribute);
    clear_window();
    return 1;
}

void close_framed_window(FramedWindow& window) {
    if (window.saved_screen.block)
        restore_rectangle(window.left, window.top, window.right, window.bottom,
                          window.saved_screen.block);
    free_block(window.saved_screen);
    const TextInfo& saved = framed_window_save.text_window;
    // The text window is set before the cursor, whose position counts within it.
    set_window(saved.left, saved.top, saved.right, saved.bottom);
    text_attribute(saved.attribute);
    goto_xy(saved.cursor_column, saved.cursor_row);
}

// Height and width must agree with the four edges. The title is not copied.
FramedWindow upper_screen_window(const char* title, uint8_t attribute) {
    FramedWindow window;
    window.left = 1;
    window.top = 1;
    window.right = 80;
    window.bottom = 22;
    window.attribute = window.normal_attribute = attribute;
    window.height = 22;
    window.width = 80;
    window.frame_attribute = 7;
    window.title_attribute = 14;
    window.title = title;
    return window;
}
