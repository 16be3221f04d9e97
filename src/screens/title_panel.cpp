// The title panel of a menu start: a light red panel with its shadow on a light grey screen,
// shown for a moment or until a key is pressed.
#include <string>

#include "config/configuration.h"
#include "messages/message_table.h"
#include "platform/clock.h"
#include "platform/codepage866.h"
#include "platform/console.h"
#include "screens/main_menu.h"

namespace {

// Light backgrounds are attribute bit 7 set, as the PC shows them with blinking off.
constexpr int grey_screen = 0x70;
constexpr int black = 0x00;
constexpr int panel_background = 12 << 4;

struct PanelLine {
    int column;
    int row;
    int colour;
    const char* english;
    const char* russian;  // UTF-8 here, code page 866 on the screen
};

// Panel coordinates; the panel is 69 columns wide.
const PanelLine panel_lines[] = {
    {23, 3, 15, "Pen plotter file converter", "Препроцессор графопостроителей"},
    {31, 5, 14, "DRAVINOX", "DRAVINOX"},
    {23, 9, 7, "Made by the DRAVINOX team", "Разработчики DRAVINOX"},
    {20, 10, 7, "for HP, AP and CIL pen plotters", "для плоттеров HP, AP и CIL"},
    {28, 11, 7, "on Linux terminals", "на терминалах Linux"},
    {4, 16, 7, "Release 1.21", "Версия 1.21"},
    {44, 16, 7, "Free software, no warranty", "Свободная программа"},
};

void fill(int left, int top, int right, int bottom, int attribute) {
    set_window(left, top, right, bottom);
    text_attribute(attribute);
    clear_window();
}

}  // namespace

void show_title_panel() {
    set_text_mode();
    fill(1, 1, 80, 25, grey_screen);
    fill(5, 6, 73, 22, black);
    fill(7, 5, 75, 21, panel_background);
    bool russian = live_configuration.language == language_russian;
    for (const PanelLine& line : panel_lines) {
        goto_xy(line.column, line.row);
        text_attribute(panel_background | line.colour);
        put_text(russian ? utf8_to_cp866(line.russian).c_str() : line.english);
    }
    set_window(1, 1, 80, 25);
    text_attribute(7);
    update_screen();
    for (int step = 0; step < 15; ++step) {
        if (key_pressed()) {
            read_key();
            return;
        }
        sleep_milliseconds(100);
    }
}
