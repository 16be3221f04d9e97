#pragma once
// The pen table of the current pair of plot formats and the DRAVINOX_TOL_V1 file.
#include <cstdint>

struct PenEntry {
    int8_t output_pen = -1;  // -1 not defined, 0 bypass, else the output pen
    uint16_t pen_size = 0;   // micrometres
    uint8_t pen_speed = 0;
    uint8_t pen_acceleration = 0;
    uint8_t pen_force = 0;
};
constexpr int pen_entry_count = 25;
constexpr int pen_table_bytes = 150;
constexpr int pen_record_bytes = 152;
constexpr int pen_file_header_bytes = 16;

struct PenTableState {
    PenEntry entries[pen_entry_count];
    bool loaded = false;
    int32_t record_position = 0;
    bool file_valid = true;
    bool modified = false;
    int16_t pair_input_format = 0;   // the pair the table was loaded for
    int16_t pair_output_format = 0;
    // The pen table editor's cursor, back at the top after every load: the first visible pen
    // less 1, the visible row (from 1) and the column (1 output pen ... 5 force).
    int16_t editor_top = 0;
    int16_t editor_row = 1;
    int16_t editor_column = 1;
};
extern PenTableState pen_table;

void make_new_pen_table();
int load_pen_table(char* name);
int save_pen_table(const char* name);
int set_pen_table_file(char* name);
// Returns 1 to continue the run, 0 to stop it.
int ask_change_pen_table(const char* text);
// The screens' pen table editor, run by ask_change_pen_table; installed with the screens.
// Returns 0 when the user asked to save and the save failed, else 1.
void install_pen_table_editor(int (*editor)());
