#pragma once
// Input pens to output pens through the pen table, with the checks and the bypass.
#include <cstdint>

struct PenParameters {
    uint16_t pen_size = 0;
    uint8_t pen_speed = 0;
    uint8_t pen_acceleration = 0;
    uint8_t pen_force = 0;
};
extern PenParameters current_pen_parameters;

int map_input_pen(int16_t pen);
int map_forward(int16_t pen);
int check_input_pen(int16_t pen);
int find_pen_entry(int16_t pen);
