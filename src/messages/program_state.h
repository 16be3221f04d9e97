#pragma once
// Start-up state that decides where messages go; set by start-up, the screens and the runs.
#include <cstdint>

enum Activity : int16_t {
    activity_start_up = 0,
    activity_main_menu = 1,
    activity_configuration_screen = 2,
    activity_pen_table_editor = 3,
    activity_plot_window_dialog = 4,
    activity_graphics_view = 5,
    activity_schematic_conversion = 6,
    activity_conversion_run = 7,
};

struct ProgramState {
    bool menu_mode = true;         // no input file was named on the command line
    bool main_menu_wanted = true;  // -R or an input file name clears it
    bool view_mode = false;        // -V
    bool resume_mode = false;      // -$
    int16_t activity = activity_start_up;
    // The main menu's "View Report File" and "View DRAVINOX.ERR" items, offered once a run or
    // a view has made them worth showing.
    bool report_file_offered = false;
    bool error_file_offered = false;
};
extern ProgramState program_state;
