#pragma once
// State of conversion runs that the readers, writers, placement and optimizer read, and the
// run operations they call back into (the progress check, the next file of a pen-file set).
#include <cstdint>

// Set by the command line and the plot window dialog; the placement changes them in place.
struct RunSettings {
    double scale_factor = 1.0;
    int16_t orientation = 2;  // 0 Normal, 1 Rotate, 2 automatic
    int16_t mirror = 0;
    int16_t window_mode = 1;  // 0 As_in_the_input_file, 1 Centered, 2 As_pointed_below
};
extern RunSettings run_settings;

enum WindowMode : int16_t { window_as_input = 0, window_centered = 1, window_as_pointed = 2 };

// Set by prepare_run_formats, read by every step.
struct RunFormats {
    int16_t input_format = 0;
    int16_t output_format = 0;
    bool input_separate = false;   // one file per pen
    bool output_separate = false;
};
extern RunFormats run_formats;

struct RunCounts {
    uint16_t duplicate_pen_down = 0;
    uint16_t duplicate_pen_up = 0;
    int32_t drawing_width = 0;
    int32_t drawing_height = 0;
    uint16_t segment_capacity = 0;  // free near heap / 21 - 200
};
extern RunCounts run_counts;

// True while the output pass of a run writes its files.
struct RunOutputState {
    bool writing = false;
};
extern RunOutputState run_output_state;
// Removes the output files of a run that stopped in its output pass (Disk output only).
void discard_partial_output();

// 0 when the run was done or the user declined to overwrite, 1 when it failed.
int run_conversion();
int prepare_run_formats();
int read_drawing();
// 1 go on, 0 stop.
int check_progress();
// 8 a further input file is open, 1 there is none, 0 failure.
int next_input_file();
void show_reading();
void close_run_streams();
// Name of a plot format as shown in lists and in the run report.
const char* plot_format_name(int16_t format);
