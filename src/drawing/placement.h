#pragma once
// Where and how large the drawing comes out: the output window and the point transform.
#include <cstdint>

#include "files/point.h"

struct OutputWindow {
    int32_t xl = 0;
    int32_t yb = 0;
    int32_t xr = 0;
    int32_t yt = 0;
};

struct PlacementState {
    OutputWindow output_window;
    int32_t scaled_width = 0;
    int32_t scaled_height = 0;
    int32_t mirror_sum = 0;
    bool unit_scale = false;
};
extern PlacementState placement;

int place_drawing();
void place_point(Point& point);
void place_element_points();
void place_segment();
