/*
 * Draws text into the screen model of the active console and leaves showing it to that console's
 * present. Drawing calls change cells, cursor or window in the model and set one shared changed
 * flag; update_screen presents only when the flag is set, and waiting or polling for a key does so
 * first. Cursor positions count from the window's corner, while the cell helpers and the rectangle
 * calls take screen positions, so window calls add the window's offset. The memory console at the
 * end answers from a queue of scripted keys and lets its cells be read back.
 */
#include "platform/console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/line_io.h"

namespace {

// The state shared by all the calls here. The cells, cursor and window are not in it: they belong
// to each console, so installing another one switches to that console's own screen.
struct ConsoleState {
    MemoryConsole fallback;   // used until a console is installed
    Console* active = nullptr;
    bool changed = false;     // the model differs from what the device shows
    // Run by read_key, outside any signal handler, when a break is pending; null leaves the break
    // pending.
    void (*break_hook)() = nullptr;
};
ConsoleState console_state;

ScreenModel& model() { return active_console().screen; }

int window_width(const ScreenModel& m) { return m.window_right - m.window_left + 1; }
int window_height(const ScreenModel& m) { return m.window_bottom - m.window_top + 1; }

// Takes screen positions from 1 and does no range check: callers validate or clip first.
ScreenCell& cell(ScreenModel& m, int column, int row) { return m.cells[row - 1][column - 1]; }

bool valid_rectangle(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= screen_width && bottom <= screen_height &&
           left <= right && top <= bottom;
}

void fill_rows(ScreenModel& m, int left, int right, int top, int bottom, uint8_t attribute) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) cell(m, column, row) = {' ', attribute};
}

// Copies from the top row down, so each source row is read before it is overwritten. When rows
// equals the height nothing is copied and the fill blanks the whole rectangle.
void move_rows_up(ScreenModel& m, int left, int top, int right, int bottom, int rows,
                  uint8_t attribute) {
    for (int row = top; row <= bottom - rows; ++row)
        for (int column = left; column <= right; ++column)
            cell(m, column, row) = cell(m, column, row + rows);
    fill_rows(m, left, right, bottom - rows + 1, bottom, attribute);
}

// Goes from the bottom row up for the same reason: copying downwards from the top would repeat the
// first rows all the way.
void move_rows_down(ScreenModel& m, int left, int top, int right, int bottom, int rows,
                    uint8_t attribute) {
    for (int row = bottom; row >= top + rows; --row)
        for (int column = left; column <= right; ++column)
            cell(m, column, row) = cell(m, column, row - rows);
    fill_rows(m, left, right, top, top + rows - 1, attribute);
}

void touched() { console_state.changed = true; }

// One character at the cursor: the right edge wraps, the bottom scrolls the window up.
void write_one(ScreenModel& m, uint8_t character) {
    switch (character) {
    case '\n':
        // Moves down only and keeps the column; a new line from the left edge needs a carriage
        // return too.
        ++m.cursor_row;
        break;
    case '\r':
        m.cursor_column = 1;
        break;
    case '\a':
        // The bell and the backspace return early, as neither can take the cursor below the
        // window.
        active_console().bell();
        return;
    case '\b':
        if (m.cursor_column > 1) --m.cursor_column;
        return;
    default:
        // From window to screen position: with window_left 10, cursor column 1 is screen column
        // 10.
        cell(m, m.window_left + m.cursor_column - 1, m.window_top + m.cursor_row - 1) = {
            character, m.attribute};
        if (++m.cursor_column > window_width(m)) {
            m.cursor_column = 1;
            ++m.cursor_row;
        }
        break;
    }
    // Tested after each step down, so a character in the last cell of the window scrolls it at
    // once and the cursor never rests outside.
    if (m.cursor_row > window_height(m)) {
        move_rows_up(m, m.window_left, m.window_top, m.window_right, m.window_bottom, 1,
                     m.attribute);
        m.cursor_row = window_height(m);
    }
}

}  // namespace

// Neither starts the new console nor finishes the old one. The flag is set because the new device
// has not yet been given its model.
void install_console(Console* console) {
    console_state.active = console;
    console_state.changed = true;
}

Console& active_console() {
    return console_state.active ? *console_state.active : console_state.fallback;
}

// The built-in console never counts as a screen in use, even once started, since active is null
// then.
bool screen_in_use() { return console_state.active != nullptr && console_state.active->started; }

// The model is made new even when the console is already started, so a second call clears the
// screen and resets window, cursor and attribute.
void set_text_mode() {
    Console& console = active_console();
    console.screen = ScreenModel{};
    if (!console.started) console.start();
    touched();
    update_screen();
}

void end_text_mode() {
    Console& console = active_console();
    if (console.started) console.finish();
}

void update_screen() {
    if (!console_state.changed) return;
    // Cleared before present, so a change marked while presenting stays due for the next update.
    console_state.changed = false;
    active_console().present();
}

void goto_xy(int column, int row) {
    ScreenModel& m = model();
    if (column < 1 || row < 1 || column > window_width(m) || row > window_height(m)) return;
    m.cursor_column = column;
    m.cursor_row = row;
    touched();
}

int where_x() { return model().cursor_column; }
int where_y() { return model().cursor_row; }

// Replaces the low four bits and keeps the background. Only later drawing uses the attribute, so
// nothing is marked as changed.
void text_colour(int colour) {
    ScreenModel& m = model();
    m.attribute = static_cast<uint8_t>((m.attribute & 0xF0) | (colour & 0x0F));
}

// Replaces bits 4 to 6 and keeps the foreground and bit 7: attribute 0x07 with background 1
// becomes 0x17.
void text_background(int colour) {
    ScreenModel& m = model();
    m.attribute = static_cast<uint8_t>((m.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void text_attribute(int attribute) { model().attribute = static_cast<uint8_t>(attribute); }

void clear_window() {
    ScreenModel& m = model();
    fill_rows(m, m.window_left, m.window_right, m.window_top, m.window_bottom, m.attribute);
    m.cursor_column = 1;
    m.cursor_row = 1;
    touched();
}

void clear_to_end_of_row() {
    ScreenModel& m = model();
    int row = m.window_top + m.cursor_row - 1;
    fill_rows(m, m.window_left + m.cursor_column - 1, m.window_right, row, row, m.attribute);
    touched();
}

// Scrolls just the part of the window from the cursor row down, so the rows above and the cursor
// stay put. On the last row this only blanks it.
void delete_row() {
    ScreenModel& m = model();
    move_rows_up(m, m.window_left, m.window_top + m.cursor_row - 1, m.window_right,
                 m.window_bottom, 1, m.attribute);
    touched();
}

void put_character(int character) {
    write_one(model(), static_cast<uint8_t>(character));
    touched();
}

void put_character_at(int column, int row, int character) {
    ScreenModel& m = model();
    if (column < 1 || row < 1 || column > window_width(m) || row > window_height(m)) return;
    cell(m, m.window_left + column - 1, m.window_top + row - 1) = {
        static_cast<uint8_t>(character), m.attribute};
    touched();
}

void put_text(const char* text) {
    if (!text) return;
    ScreenModel& m = model();
    for (const char* p = text; *p; ++p) write_one(m, static_cast<uint8_t>(*p));
    touched();
}

// Returns the formatted length, or the negative result of a failed format, with nothing drawn. Up
// to 255 characters fit the small buffer with their end mark; longer texts are formatted again in
// full.
int console_printf(const char* format, ...) {
    char small[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0) return length;
    if (static_cast<std::size_t>(length) < sizeof small) {
        put_text(small);
        return length;
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    // The first vsnprintf has used up the argument list, so it must be started afresh.
    va_start(arguments, format);
    std::vsnprintf(large.data(), large.size(), format, arguments);
    va_end(arguments);
    put_text(large.c_str());
    return length;
}

// A bad rectangle leaves the old window in force. A good one homes the cursor, whose old position
// was relative to the former window; the cells stay as they are.
void set_window(int left, int top, int right, int bottom) {
    if (!valid_rectangle(left, top, right, bottom)) return;
    ScreenModel& m = model();
    m.window_left = left;
    m.window_top = top;
    m.window_right = right;
    m.window_bottom = bottom;
    m.cursor_column = 1;
    m.cursor_row = 1;
    touched();
}

void get_text_info(TextInfo& info) {
    const ScreenModel& m = model();
    info.left = static_cast<uint8_t>(m.window_left);
    info.top = static_cast<uint8_t>(m.window_top);
    info.right = static_cast<uint8_t>(m.window_right);
    info.bottom = static_cast<uint8_t>(m.window_bottom);
    info.attribute = m.attribute;
    info.normal_attribute = m.normal_attribute;
    // Mode 3 is the PC's 80 x 25 colour text mode.
    info.screen_mode = 3;
    info.height = screen_height;
    info.width = screen_width;
    info.cursor_column = static_cast<uint8_t>(m.cursor_column);
    info.cursor_row = static_cast<uint8_t>(m.cursor_row);
}

// Gives 1 when copied, 0 for a bad rectangle or null buffer. The buffer must hold 2 bytes a cell:
// 10 columns by 3 rows take 60. restore_rectangle reads the same layout, so it needs a rectangle
// of the same size, though not the same place.
int save_rectangle(int left, int top, int right, int bottom, void* buffer) {
    if (!valid_rectangle(left, top, right, bottom) || !buffer) return 0;
    ScreenModel& m = model();
    auto* out = static_cast<uint8_t*>(buffer);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            *out++ = cell(m, column, row).character;
            *out++ = cell(m, column, row).attribute;
        }
    return 1;
}

int restore_rectangle(int left, int top, int right, int bottom, const void* buffer) {
    if (!valid_rectangle(left, top, right, bottom) || !buffer) return 0;
    ScreenModel& m = model();
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            cell(m, column, row).character = *in++;
            cell(m, column, row).attribute = *in++;
        }
    touched();
    return 1;
}

void hide_cursor() {
    model().cursor_visible = false;
    touched();
}

void show_cursor() {
    model().cursor_visible = true;
    touched();
}

// Works in screen positions and fills with the given attribute, not the current one; window and
// cursor play no part. Any direction other than scroll_down scrolls up.
void scroll_rectangle(int left, int top, int right, int bottom, int rows, int direction,
                      int attribute) {
    if (!valid_rectangle(left, top, right, bottom)) return;
    ScreenModel& m = model();
    int height = bottom - top + 1;
    // As the video BIOS does it: 0 rows, or more than the rectangle holds, blanks it all.
    if (rows <= 0 || rows > height) rows = height;
    auto fill = static_cast<uint8_t>(attribute);
    if (direction == scroll_down)
        move_rows_down(m, left, top, right, bottom, rows, fill);
    else
        move_rows_up(m, left, top, right, bottom, rows, fill);
    touched();
}

// A 0 from the console means no key yet, as when a break cut the wait short; the loop then goes
// round to run the hook and to show what it drew before waiting again.
int read_key() {
    for (;;) {
        if (break_requested && console_state.break_hook) {
            // Cleared before the hook runs, so that a key wait inside the hook does not start it
            // again, and a break arriving meanwhile is kept.
            break_requested = 0;
            console_state.break_hook();
        }
        update_screen();
        int key = active_console().read_key();
        if (key != 0) return key;
    }
}

void set_break_hook(void (*hook)()) { console_state.break_hook = hook; }

bool break_hook_installed() { return console_state.break_hook != nullptr; }

// Needs a terminal on both input and output, and a TERM that is set, not empty and not "dumb".
bool terminal_available() {
    const char* terminal = std::getenv("TERM");
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && terminal != nullptr &&
           terminal[0] != '\0' && std::strcmp(terminal, "dumb") != 0;
}

// Shows pending drawing first, so a loop that only polls for keys still keeps the screen up to
// date.
bool key_pressed() {
    update_screen();
    return active_console().key_waiting();
}

// The bell goes to the screen in use, else to standard output with the plain lines.
void beep() {
    if (screen_in_use()) {
        active_console().bell();
        return;
    }
    plain_write("\a");
    plain_flush();
}

// The memory console.

bool MemoryConsole::key_waiting() { return !keys.empty(); }

int MemoryConsole::read_key() {
    if (keys.empty()) {
        // A screen that takes Esc for no answer would wait for ever: a test ends instead.
        if (++keys_past_end > 10000) {
            std::fputs("MemoryConsole: the scripted keys ran out 10000 times\n", stderr);
            std::abort();
        }
        return key_escape;
    }
    int code = keys.front();
    keys.pop_front();
    if (code == scripted_break) {
        break_requested = 1;
        // Stands for a wait broken off: the read_key loop above sees 0, finds the break flag and
        // calls the hook, if one is set.
        return 0;
    }
    return code;
}

void MemoryConsole::type_keys(std::initializer_list<int> codes) {
    for (int code : codes) keys.push_back(code);
}

void MemoryConsole::type_text(const char* text) {
    // Through uint8_t, so bytes from 80h up become codes 128 to 255 and not negative ones.
    for (const char* p = text; *p; ++p) keys.push_back(static_cast<uint8_t>(*p));
}

// The row as code page 866 bytes, by screen row whatever the window; empty for a row off the
// screen.
std::string MemoryConsole::row_text(int row) const {
    std::string text;
    if (row < 1 || row > screen_height) return text;
    for (int column = 1; column <= screen_width; ++column)
        text += static_cast<char>(screen.cells[row - 1][column - 1].character);
    return text;
}

std::string MemoryConsole::row_trimmed(int row) const {
    std::string text = row_text(row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

uint8_t MemoryConsole::character_at(int column, int row) const {
    return screen.cells[row - 1][column - 1].character;
}

uint8_t MemoryConsole::attribute_at(int column, int row) const {
    return screen.cells[row - 1][column - 1].attribute;
}
