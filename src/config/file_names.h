#pragma once
// File names: default extensions, the input file check, the output file check, pen files.
#include <cstdint>

constexpr int name_buffer_size = 80;

struct FileNames {
    char input_file_name[name_buffer_size] = "";
    char output_file_name[name_buffer_size] = "";
    char configuration_file_name[name_buffer_size] = "DRAVINOX.CFG";
    char pen_table_file_name[name_buffer_size] = "DRAVINOX.PEN";
    int16_t current_input_pen = 0;
};
extern FileNames file_names;

// Copies text into a name buffer, cut to 79 characters.
void set_name(char* buffer, const char* text);
void add_default_extension(char* name, const char* extension);
const char* default_input_extension();
// Returns 1 when the input file is open as input_stream, 0 after a reported failure.
int check_input_file(const char* text);
// Returns 1 to go on, 0 when the user refuses to replace existing files.
int check_output_file(const char* text);
// Continues the search begun by check_input_file; returns false when nothing more matches.
bool find_next_input_file(char* found_name);
