#pragma once
// CIL-5000 statements; DMP-51 output writes nothing.
#include <cstddef>
#include <cstdint>

#include "drawing/work_files.h"

// Lives from begin_output to end_output; the last written position in output units is
// plotter_position.
struct CilWriterState {
    double output_unit = 100.0;             // micrometres per CIL-5000 unit
    int32_t solid_pattern_length = 3276600;  // micrometres: the pattern length of solid lines
    // A move puts no ink down: a pen-down that nothing is drawn from before the pen goes up
    // again (the dots of a line pattern, a stroke shorter than a unit) is marked with a dab.
    bool moved_without_drawing = false;
    Point last_move;  // micrometres
    // Statements wait here and go to the output in large writes; after a write failed nothing
    // more is written (the failure was reported where it was met).
    char pending[16384] = {};
    std::size_t pending_length = 0;
    bool write_failed = false;
};
extern CilWriterState cil_writer;

int cil_begin_output();
double cil_output_unit();
int cil_begin_pen(int16_t pen);
int cil_write_label();
int cil_write_point();
int cil_move_pen_down(const Point& point);
int cil_pen_up();
int cil_draw_segment(const SegmentRecord& record);
int cil_end_output();
// The statements waiting in the writer, written out; 0 after a reported failure.
int cil_flush_output();

// "X,Y;" of a placed point, absolute or as the step from the last written position.
int cil_write_coordinates(const Point& point);
// "DA"/"DR" to a placed point.
int cil_draw_to(const Point& point);
// Speed and acceleration classes of the VA statement: 0, or 1 to 3.
int cil_speed_class(int value);
