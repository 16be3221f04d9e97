#pragma once
#include <cstdint>

// A plotter position in micrometres: x to the right, y upwards.
struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
