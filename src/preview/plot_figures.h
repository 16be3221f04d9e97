#pragma once
// What the plotter will do, pen by pen: elements, drawing length, pen-up travel and the time
// it takes at the speeds of the pen table.
#include <cstdint>
#include <string>
#include <vector>

struct PenFigures {
    bool drawn = false;          // the output pass began the pen
    int32_t elements = 0;        // work elements the pass walked for the pen
    double drawing_length = 0;   // micrometres with the pen down
    double travel_length = 0;    // micrometres with the pen up, to each of the pen's strokes
    double drawing_speed = 0;    // cm/s with the pen down
    double travel_speed = 0;     // cm/s with the pen up
    bool speed_given = false;    // from the pen table, not the format's full speed
    int32_t width = 0;           // micrometres, as the preview draws it
};

struct PlotFigures {
    PenFigures pens[25];
};
extern PlotFigures plot_figures;

// The width a pen is drawn with when the pen table gives it none.
constexpr int32_t default_pen_width = 300;

void reset_plot_figures();
// Takes the pen's speed and width from the current pen parameters and its element count from
// the work files, for the output format of the run.
void begin_pen_figures(int16_t pen);

// cm/s at 100 %: the speed a pen of the format draws with when the pen table gives none, and
// the speed of every pen-up move.
double full_speed(int16_t format);
// cm/s of a pen speed from the pen table (percent, 0 = not given) on the format.
double drawing_speed(int16_t format, uint8_t pen_speed);

double estimated_seconds(const PenFigures& pen);
// "1:02:03": hours, minutes and seconds, rounded to the second.
std::string plot_time_text(double seconds);

// The figure lines in the current language (code page 866): one per pen drawn (its speed
// marked "*" when the pen table gives none), the total, and the speeds taken: pen-up, and
// for the pens marked "*" (only when there are any).
std::string pen_figure_line(int16_t pen);
std::string total_figure_line();
std::vector<std::string> speed_note_lines();
// Shows them as status lines, so that they go into the run report.
void report_plot_figures();
