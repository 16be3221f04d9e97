#pragma once
// Clipping of every segment to the output window; decides where the pen goes down and up.
#include <cstdint>

#include "drawing/work_files.h"

struct ClippingState {
    int current_outcode = 0;
    Point device_pen_position;
    double output_unit = 1.0;  // micrometres per device step, set by each writer's begin_output
};
extern ClippingState clipping;

int outcode(const Point& point);
int clip_segment(const SegmentRecord& record);
