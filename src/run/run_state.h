#pragma once
// The conversion run and what it installs for the layers below it: the progress check, the next
// file of a pen-file set, the output opener and row, the run formats and the pen mapping.
#include <cstdint>

#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

struct RunOutputState {
    bool writing = false;  // the output pass of a run writes its files
    // -G: the run writes its plot as NAME.SVG, as the plotter would draw it, and no plot file.
    bool preview = false;
};
extern RunOutputState run_output_state;
// Throws away the output of a run that stopped in its output pass; the earlier output stays.
void discard_partial_output();
// Puts the output written in the pass in the place of the earlier output: 1, or 0 (reported).
int commit_output();

// 0 when the run was done or the user declined to overwrite, 1 when it failed.
int run_conversion();
// The output pass of a run and its figures (0 done, 1 failed).
int output_step();
// The graphics view without the P-CAD viewer: "$VIEW.SVG" of the file as it lies, shown by
// the desktop's viewer. 1 failed (reported), 0 done.
int view_as_picture();
int read_drawing();
// The run's own progress check and step to the next pen file, as installed in run_hooks.
// 1 go on, 0 stop.
int run_check_progress();
// 8 a further input file is open, 1 there is none, 0 failure.
int run_next_input_file();
// Installs the run's operations in run_hooks and configuration_hooks (done before main).
void install_run_hooks();
void show_reading();
void close_run_streams();
