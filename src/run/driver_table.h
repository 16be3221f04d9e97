#pragma once
// One row of nine operations per plot format. Reading the table tells the whole product.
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
};

extern const FormatDriver format_drivers[7];

// The row of the run's output format.
const FormatDriver& output_driver();
