#pragma once
// HP-GL into work elements: the command table and the plotter state it keeps.
#include <cstdint>

#include "files/point.h"

struct HpglInputWindow {
    bool in_force = false;
    Point low;   // minima
    Point high;  // maxima
};
extern HpglInputWindow hpgl_input_window;

struct HpglReaderState {
    bool p1_defined = false;
    bool p2_defined = false;
    Point p1p2_span;
    Point hard_clip_low;
    Point hard_clip_high;
    double pattern_percent = 4.0;
    int16_t chord_mode = 0;
    int16_t chord_angle = 5;
};
extern HpglReaderState hpgl_reader;

// The read_input operation of HP 74xx and HP 75xx.
int read_hpgl_file();
// DF: the defaults of the plotter state and the label state.
void execute_defaults();
// IN's scaling points for a plot format and paper size.
void default_scaling_points(int16_t format, int16_t paper, Point& p1, Point& p2);
void recompute_pattern_length();
