#pragma once
// Clipping of every segment to the output window; decides where the pen goes down and up.
#include <cstdint>

#include "drawing/placement.h"
#include "drawing/work_files.h"

struct ClippingState {
    int current_outcode = 0;
    Point device_pen_position;
    double output_unit = 1.0;  // micrometres per device step, set by each writer's begin_output
};
extern ClippingState clipping;

// Where a point lies against the output window: 0 inside, else bits for left, right, below, above.
inline int outcode(const Point& point) {
    const OutputWindow& w = placement.output_window;
    int code = 0;
    if (point.x < w.xl) code |= 1;
    if (point.x > w.xr) code |= 2;
    if (point.y < w.yb) code |= 4;
    if (point.y > w.yt) code |= 8;
    return code;
}
int clip_segment(const SegmentRecord& record);
