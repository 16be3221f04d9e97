#pragma once
// AP-7252A / AP-7251 output: blocks of big-endian 16-bit words.
#include <cstdint>

#include "drawing/work_files.h"

int ap_begin_output();
int ap_begin_pen(int16_t pen);
int ap_write_point();
int ap_move_pen_down(const Point& point);
int ap_pen_up();
int ap_draw_segment(const SegmentRecord& record);
int ap_end_output();
