#include "config/file_names.h"

// unfinished
FileNames file_names;

void set_name(char* buffer, const char* text) {
    int i = 0;
    for (; text[i] != '\0' && i < name_buffer_size - 1; i++) buffer[i] = text[i];
    buffer[i] = '\0';
}
void add_default_extension(char*, const char*) {}
const char* default_input_extension() { return ""; }
int check_input_file(const char*) { return 0; }
int check_output_file(const char*) { return 1; }
bool find_next_input_file(char*) { return false; }
