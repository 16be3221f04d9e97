// The main menu loop, the dialog-and-run loop and the break question during key waits.
#include "run/menu_loop.h"

#include <vector>

#include "drawing/run_data.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/graphics_view.h"
#include "platform/console.h"
#include "platform/console_device.h"
#include "platform/line_io.h"
#include "run/run_state.h"
#include "run/startup.h"
#include "screens/configuration_screen.h"
#include "screens/main_menu.h"
#include "screens/pen_table_editor.h"
#include "screens/plot_window_dialog.h"
#include "screens/screen_hooks.h"
#include "screens/text_viewer.h"
#include "screens/view_file_screen.h"

void start_menu_screens() {
    install_console(&terminal_console());
    install_screens();
    set_break_hook(on_break_during_key_wait);
    set_text_mode();
    // Asked only after the console is installed and text mode set. On failure the message goes out
    // as plain lines and is flushed before the program ends with exit code 1.
    if (!screen_in_use()) {
        plain_write_line(
            "DRAVINOX: the menus need a terminal on standard input and output; name an input file "
            "to convert from the command line (see -H)");
        plain_flush();
        exit_program(1);
    }
    if (!program_state.resume_mode) show_title_panel();
}

// The result of run_conversion is dropped on purpose of the loop: a failed or refused run leads
// back to the dialog just as a finished one does.
void dialog_and_runs() {
    while (plot_window_dialog() != dialog_left_with_escape) run_conversion();
}

// 27 is the code of Esc; the result of the view is not looked at, so a failed view returns to the
// choice of file.
void graphics_view_loop() {
    while (choose_view_file() != 27) view_as_schematic();
}

[[noreturn]] void main_menu_loop() {
    for (;;) {
        int slot = main_menu(startup.menu_cursor);
        // Kept so that the next pass hands main_menu the slot chosen last.
        startup.menu_cursor = slot;
        if (slot == slot_exit) exit_program(0);
        // Runs before every screen, so a configuration changed in one pass is taken up in the
        // next. A failure does not stop the menu here; run_conversion prepares the formats again
        // and ends on failure.
        prepare_run_formats();
        switch (slot) {
        case slot_configure:
            configuration_screen();
            break;
        case slot_edit_pen_table:
            pen_table_editor(true);
            break;
        case slot_run:
            dialog_and_runs();
            break;
        case slot_view_graphics:
            graphics_view_loop();
            break;
        case slot_view_report:
            view_text_file("DRAVINOX.REP");
            break;
        case slot_view_error_file:
            view_text_file("DRAVINOX.ERR");
            break;
        default:
            break;
        }
    }
}

void on_break_during_key_wait() {
    TextInfo before;
    get_text_info(before);
    // Two bytes for each character cell, so 80 by 25 cells would take 4000 bytes.
    std::vector<unsigned char> screen(screen_width * screen_height * 2);
    save_rectangle(1, 1, screen_width, screen_height, screen.data());
    // The window is widened after its old bounds are kept in before, so the question is not
    // confined to the interrupted screen's window.
    set_window(1, 1, screen_width, screen_height);
    on_ctrl_break();
    restore_rectangle(1, 1, screen_width, screen_height, screen.data());
    // Window first, cursor last: as in conio, setting a window homes the cursor, and cursor
    // positions count from the window's corner.
    set_window(before.left, before.top, before.right, before.bottom);
    text_attribute(before.attribute);
    goto_xy(before.cursor_column, before.cursor_row);
}
