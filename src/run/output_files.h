#pragma once
// Opening the output of a run: once, or once per pen, on disk, to a device or to the plotter.
#include <cstdint>

#include "config/file_names.h"

// Opens the output for one output file (once, or per pen); 1 go on, 0 stop.
int open_output_for_pen(int16_t pen);
// The output opener the run installs: the plot output's, or in a preview the SVG file's.
int open_run_output(int16_t pen);

// A preview's file: NAME.SVG, NAME as a disk output of the run would be named (from the typed
// name, else the input's). 0 when the name is refused (reported).
int name_preview_file(const char* typed);
// 1 to go on, 0 when the user refuses to replace an existing NAME.SVG.
int check_preview_file();
