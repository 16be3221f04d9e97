#pragma once
// HP-GL output for HP 74xx and HP 75xx: the output operations of the driver table.
#include <cstdint>

#include "drawing/work_files.h"

int write_hpgl_command(const char* text);
int write_hpgl_move(const Point& point);
int hpgl_begin_output();
int hpgl_begin_pen(int16_t pen);
int hpgl_write_label();
int hpgl_write_point();
int hpgl_move_pen_down(const Point& point);
int hpgl_pen_up();
int hpgl_draw_segment(const SegmentRecord& record);
int hpgl_end_output();
