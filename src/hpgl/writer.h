#pragma once
// HP-GL output for HP 74xx and HP 75xx: the output operations of the driver table.
#include <cstddef>
#include <cstdint>

#include "drawing/label_strokes.h"
#include "drawing/work_files.h"

// Lives from begin_output to end_output. The last position is plotter_position.
struct HpglWriterState {
    double output_unit = 24.88;  // micrometres per plotter unit
    int32_t line_length = 0;     // characters on the current record of disk output
    // What the plotter holds since the IN of begin_output: the line type and pattern length
    // of the last LT, the scaling points that LT's percent refers to, and the character
    // state of the last label written.
    int16_t line_type = line_type_solid;
    uint16_t pattern_length = 0;
    Point p1;
    Point p2;
    LabelAttributes label;
    // After LB the plotter's pen stands at the end of the text, where its own character cell
    // puts it: the next move is written absolute, whatever the coordinate setting.
    bool position_unknown = false;
    // Output bytes on their way to the output stream wait in a block of the writer's and are
    // written 64 KB at a time rather than one call per command: how many wait. begin_output
    // empties it, end_output writes out the rest.
    std::size_t pending_length = 0;
};
extern HpglWriterState hpgl_writer;

int write_hpgl_command(const char* text);
int write_hpgl_move(const Point& point);
int hpgl_begin_output();
double hpgl_output_unit();
int hpgl_begin_pen(int16_t pen);
int hpgl_write_label();
int hpgl_write_point();
int hpgl_move_pen_down(const Point& point);
int hpgl_pen_up();
int hpgl_draw_segment(const SegmentRecord& record);
// hpgl_draw_segment of a straight line, for a row that knows the segment is one.
int hpgl_draw_line(const SegmentRecord& record);
int hpgl_end_output();
// Writes the pending output bytes to the output stream; 0 after a reported write failure.
int flush_hpgl_output();
