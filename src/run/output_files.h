#pragma once
// Opening the output of a run: once, or once per pen, on disk, to a device or to the plotter.
#include <cstdint>

#include "config/file_names.h"

// Opens the output for one output file (once, or per pen); 1 go on, 0 stop.
int open_output_for_pen(int16_t pen);
