#pragma once
#include <cstdint>

struct OutputFilesState {
    // Where the two-digit pen number goes in the output file name (NAME.P?? -> NAME.P07).
    int pen_number_position = -1;
};
extern OutputFilesState output_files;

// Builds the output file name in place from the output device, format and separate-files setting.
void name_output_file();
// Opens the output for one output file (once, or per pen); 1 go on, 0 stop.
int open_output_for_pen(int16_t pen);
// Device name of an output port (COM1 ... PRN).
const char* port_device_name(int16_t port);
