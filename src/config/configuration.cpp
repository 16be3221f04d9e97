#include "config/configuration.h"

// unfinished
Configuration live_configuration;
Configuration saved_configuration;
bool configuration_saved_flag = false;
FormatDefaults format_defaults[plot_format_count] = {
    {"SCH", "SCH", 1, 8}, {"HP", "HPN", 1, 8}, {"HPL", "HPN", 1, 8}, {"AP", "AP", 1, 8},
    {"AP", "AP", 1, 8},   {"CIL", "CIL", 1, 8}, {"DMP", "DMP", 1, 8},
};
PenRange input_pen_range = {1, 8};
PenRange output_pen_range = {1, 8};

int load_configuration(const char*) { return 1; }
int save_configuration(const char*) { return 0; }
int apply_input_format(int16_t, bool) { return 1; }
int apply_output_format(int16_t, bool) { return 1; }
int apply_paper_system(int16_t) { return 1; }
void set_input_separate_files(int16_t) {}
void set_output_separate_files(int16_t) {}
int serial_port_count() { return 0; }
