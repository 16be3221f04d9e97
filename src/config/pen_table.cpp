#include "config/pen_table.h"

// unfinished
PenTableState pen_table;

void make_new_pen_table() {}
int load_pen_table(char*) { return 0; }
int save_pen_table(const char*) { return 0; }
int set_pen_table_file(char*) { return 0; }
int ask_change_pen_table(const char*) { return 1; }
