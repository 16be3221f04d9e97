#include "cil/writer.h"

int cil_begin_output() { return 0; }  // unfinished
int cil_begin_pen(int16_t) { return 0; }  // unfinished
int cil_write_label() { return 1; }  // unfinished
int cil_write_point() { return 0; }  // unfinished
int cil_move_pen_down(const Point&) { return 0; }  // unfinished
int cil_pen_up() { return 1; }  // unfinished
int cil_draw_segment(const SegmentRecord&) { return 0; }  // unfinished
int cil_end_output() { return 0; }  // unfinished
