#pragma once
// The 80 x 25 cell model of the text screen and the device interface that shows it. The model
// is ours; a device (the terminal, or memory for tests) only renders it and delivers keys.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>

constexpr int screen_width = 80;
constexpr int screen_height = 25;

struct ScreenCell {
    uint8_t character = ' ';
    uint8_t attribute = 7;
};

// The console's text-window description (also the first eleven fields of a framed window).
// Coordinates are 1-based screen cells; the cursor is relative to the window.
struct TextInfo {
    uint8_t left = 1;
    uint8_t top = 1;
    uint8_t right = screen_width;
    uint8_t bottom = screen_height;
    uint8_t attribute = 7;
    uint8_t normal_attribute = 7;
    uint8_t screen_mode = 3;  // 80 x 25 colour
    uint8_t height = screen_height;
    uint8_t width = screen_width;
    uint8_t cursor_column = 1;
    uint8_t cursor_row = 1;
};

struct ScreenModel {
    ScreenCell cells[screen_height][screen_width];
    int window_left = 1;
    int window_top = 1;
    int window_right = screen_width;
    int window_bottom = screen_height;
    uint8_t attribute = 7;
    uint8_t normal_attribute = 7;
    int cursor_column = 1;  // relative to the window
    int cursor_row = 1;
    bool cursor_visible = true;
};

class Console {
public:
    virtual ~Console() = default;
    virtual void start() { started = true; }    // take the device for the text screen
    virtual void finish() { started = false; }  // give the device back
    virtual void present() {}                   // bring the device up to date with the model
    virtual bool key_waiting() = 0;
    // Waits; the key code as read_key gives it, or 0 when a break came while it waited.
    virtual int read_key() = 0;
    virtual void bell() = 0;

    ScreenModel screen;
    bool started = false;
};

// Scripted in place of a key, it raises the break flag as Ctrl-C does while a key is awaited.
constexpr int scripted_break = -1;

// A console in memory with a scripted key queue. An empty queue answers Esc, so a test that
// asks for more keys than it scripted ends instead of hanging.
class MemoryConsole : public Console {
public:
    MemoryConsole() { started = true; }
    bool key_waiting() override;
    int read_key() override;
    void bell() override { ++bells; }
    void present() override { ++presents; }

    void type_keys(std::initializer_list<int> codes);
    void type_text(const char* text);
    // The 80 characters of a screen row (1 to 25), code page 866 bytes.
    std::string row_text(int row) const;
    // The row with trailing blanks removed.
    std::string row_trimmed(int row) const;
    uint8_t character_at(int column, int row) const;
    uint8_t attribute_at(int column, int row) const;

    std::deque<int> keys;
    int bells = 0;
    int keys_past_end = 0;  // read_key calls that found the queue empty
    int presents = 0;
};

// The console shown on the terminal through ncurses.
Console& terminal_console();
// Whether standard input and output are a terminal that the screen can use.
bool terminal_available();
// Whether a break during a key wait has somewhere to go (see set_break_hook).
bool break_hook_installed();
