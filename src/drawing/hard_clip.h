#pragma once
// The area of the sheet the output device can reach, and the plot window limits.
#include <cstdint>

#include "files/point.h"

struct HardClipArea {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t width = 0;
    int32_t height = 0;
};
extern HardClipArea hard_clip;

// In millimetres (Metric paper) or inches (US paper); the sheet's lower-left corner is 0, 0.
struct WindowFields {
    double minimum_x = 0;
    double minimum_y = 0;
    double maximum_x = 0;
    double maximum_y = 0;
};
extern WindowFields window_fields;
extern Point origin_offset;

// Tables in micrometres, paper index 0 A4 ... 9 E (HP 74xx rows cover A4, A, A3, B).
extern const int32_t hp74xx_origin_x[4];
extern const int32_t hp74xx_origin_y[4];
extern const int32_t hp74xx_x1[4];
extern const int32_t hp74xx_y1[4];
extern const int32_t hp75xx_half_width[10];
extern const int32_t hp75xx_half_height[10];
extern const int32_t sheet_width[10];
extern const int32_t sheet_height[10];

int compute_hard_clip(int16_t format, int16_t paper);
void table_hard_clip(int16_t format, int16_t paper);
int query_hard_clip(const char* paper_command);
int wait_plotter_ready(long ticks);
// The plotter's reply to the hard-clip query: four plotter-unit numbers x0, y0, x1, y1.
int parse_hard_clip_reply(const char* reply);
int check_minimum_x(double value);
int check_minimum_y(double value);
int check_maximum_x(double value);
int check_maximum_y(double value);
int check_scale(double value);
