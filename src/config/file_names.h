#pragma once
// File names: default extensions, the input file check, the output file check, pen files.
#include <cstdint>

#include "platform/dos_files.h"

// A whole name holds up to 4095 bytes, a name part up to 255 (Linux's limits); a longer name
// is refused with "Invalid parameter(s)", never cut.
constexpr int name_buffer_size = 4096;

struct FileNames {
    char input_file_name[name_buffer_size] = "";
    char output_file_name[name_buffer_size] = "";
    char configuration_file_name[name_buffer_size] = "DRAVINOX.CFG";
    char pen_table_file_name[name_buffer_size] = "DRAVINOX.PEN";
    int16_t current_input_pen = 0;
    // The input name as typed while it holds a wildcard, offered again by the dialog; else "".
    char input_file_pattern[name_buffer_size] = "";
    // The search for the input files, begun by check_input_file.
    DosFindState input_search;
    // The input is a set of pen files (NAME.P01 ...): set with the run formats.
    bool input_pen_files = false;
};
extern FileNames file_names;

struct OutputFilesState {
    // Where the two-digit pen number goes in the output file name (NAME.P?? -> NAME.P07).
    int pen_number_position = -1;
};
extern OutputFilesState output_files;

// Builds the output file name in place from the output device, format and separate-files
// setting: 1, or 0 when the completed name does not fit (reported).
int name_output_file();
// Where the pen number goes in a one-file-per-pen name: the second character after the "."
// of its name part's extension (NAME.P?? -> 6, ./SUB.D/OUT.P?? -> 14); -1 without one.
int pen_number_position_in(const char* name);
// Device name of an output port (COM1 ... PRN).
const char* port_device_name(int16_t port);

// Copies text into a name buffer (the two may be the same buffer). Names are checked before
// they get here; the buffer's end is only a guard.
void set_name(char* buffer, const char* text);
// Adds the default extension when the name part holds no "." after its first character
// (DRAWING becomes DRAWING.HP, DRAWING.HPGL stays), and turns the name to upper case. 1, or 0
// when the completed name would not fit (reported, the name unchanged).
int add_default_extension(char* name, const char* extension);
// 1 when the name keeps within the limits of a name; otherwise "Invalid parameter(s)" with
// the name as subject, and 0.
int check_name(const char* name);
// The "." that begins the extension of the name part: its last "." after its first character
// (a leading "." belongs to the base name); null when it has none.
const char* extension_dot(const char* name);
const char* default_input_extension();
// Returns 1 when the input file is open as input_stream, 0 after a reported failure.
int check_input_file(const char* text);
// Refuses an output name that holds "*" or "?", names a work file (".$WF") or does not fit
// once completed: 1 go on, 0 refused (reported). Disk output only; ports have fixed names.
int check_output_name(const char* text);
// Returns 1 to go on, 0 when the user refuses to replace existing files.
int check_output_file(const char* text);
// Continues the search begun by check_input_file: the next match's name part goes into
// found_name (at least 80 bytes); false when nothing more matches.
bool find_next_input_file(char* found_name);
// Lets the user pick a file for a name with "*" or "?": the screens' file picker while a
// screen is in use, else the first file matching the pattern (sorted by name) replaces its
// name part. With pen-file grouping a pen-file set is chosen as a whole (NAME.P??). 0 after
// "Not found" (reported) or when the pick was cancelled.
int pick_matching_file(char* name, bool group_pen_files);
// The screens install their picker (mode 1 groups pen files); null takes the first match.
using FilePicker = int (*)(char* result, const char* pattern, int mode);
void install_file_picker(FilePicker picker);
// The pen number of a pen file: the extension's characters after the first (NAME.P07 is 7).
int16_t pen_number_of_file(const char* name);
