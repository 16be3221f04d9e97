#pragma once
// CIL-5000 statements; DMP-51 output writes nothing.
#include <cstdint>

#include "drawing/work_files.h"

int cil_begin_output();
int cil_begin_pen(int16_t pen);
int cil_write_label();
int cil_write_point();
int cil_move_pen_down(const Point& point);
int cil_pen_up();
int cil_draw_segment(const SegmentRecord& record);
int cil_end_output();
