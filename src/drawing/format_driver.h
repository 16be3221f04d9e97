#pragma once
// One row of nine operations per plot format: how the run reads a format and how the output
// pass writes it. The rows themselves are the run's (its driver table).
#include <cstdint>

#include "drawing/work_files.h"

struct FormatDriver {
    int (*read_input)();
    int (*begin_output)();
    int (*begin_pen)(int16_t pen);
    int (*write_label)();
    int (*write_point)();
    int (*move_pen_down)(const Point& point);
    int (*pen_up)();
    int (*draw_segment)(const SegmentRecord& record);
    int (*end_output)();
    // Micrometres per device step of the output begun last: the arcs' chords and the line
    // patterns are cut to it.
    double (*output_unit)();
};
