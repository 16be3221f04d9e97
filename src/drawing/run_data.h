#pragma once
// What a conversion run tells the drawing model, the readers and the writers: the settings of
// the command line or the plot window dialog, the formats of the run and its counts. The run
// fills them; the placement changes the settings in place.
#include <cstdint>

struct RunSettings {
    double scale_factor = 1.0;
    int16_t orientation = 2;  // 0 Normal, 1 Rotate, 2 automatic
    int16_t mirror = 0;
    int16_t window_mode = 1;  // 0 As_in_the_input_file, 1 Centered, 2 As_pointed_below
};
extern RunSettings run_settings;

enum WindowMode : int16_t { window_as_input = 0, window_centered = 1, window_as_pointed = 2 };

// Set by prepare_run_formats, read by every step.
struct RunFormats {
    int16_t input_format = 0;
    int16_t output_format = 0;
    bool input_separate = false;   // one file per pen
    bool output_separate = false;
};
extern RunFormats run_formats;

struct RunCounts {
    uint16_t duplicate_pen_down = 0;
    uint16_t duplicate_pen_up = 0;
    int32_t drawing_width = 0;
    int32_t drawing_height = 0;
};
extern RunCounts run_counts;

// The run formats and pen ranges from the live configuration (the view's way round while a
// view is under way), then the pen table of the pair. 1 go on, 0 stop.
int prepare_run_formats();

// How many segment records of one path the near heap holds: free near heap / 21 - 200, kept
// in 16 bits (0 for a heap too small for any path, the 16-bit limit for a larger one).
uint16_t segment_capacity();
