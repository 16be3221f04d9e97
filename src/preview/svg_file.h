#pragma once
// The SVG file of a preview: the sheet, the output window, one layer per pen with its strokes,
// the pen-up travel in a layer of its own, and the figures under the sheet. Coordinates are
// the plotter's, in millimetres, y upwards (each layer turns them over for the viewer).
#include <cstdint>
#include <string>
#include <vector>

#include "files/point.h"

// Colours of the output pens 1 to 24, "#rrggbb".
extern const char* const pen_colours[24];

struct SvgRectangle {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
};

struct SvgFrame {
    SvgRectangle sheet;   // the paper, on the plotter's axes
    SvgRectangle window;  // the output window
    std::string title;       // code page 866
    int text_rows = 0;       // lines of the figures under the sheet
};

// A line of the figures; pen 1 to 24 gets that pen's colour mark in front.
struct SvgTextLine {
    int16_t pen = 0;
    std::string text;  // code page 866
};

// How a stroke is drawn: solid, dashed with the given lengths (micrometres, dash first), or
// as dots at its points.
struct StrokeStyle {
    bool dots = false;
    std::vector<int32_t> dashes;
    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

// The file is written as "$PREVIEW.$WF" beside the final name and renamed when complete.
// 1 go on, 0 after a reported failure.
int open_svg_file(const char* name);
int begin_svg_document(const SvgFrame& frame);
// Ends the layer of the pen before and begins the pen's layer.
int begin_svg_pen(int16_t pen, int32_t width);
// A stroke from a point; points are added until it ends. A stroke of one point is a dot.
int start_svg_stroke(const Point& point, const StrokeStyle& style);
int add_svg_point(const Point& point);
int end_svg_stroke();
bool svg_stroke_open();
// A pen-up move of the current pen.
void add_svg_travel(const Point& from, const Point& to);
// Writes the travel layer, the figures and the end, and puts the file in place.
int finish_svg_document(const std::vector<SvgTextLine>& lines);
// Closes and removes what was written, leaving an older file of the name as it was.
void abandon_svg_file();
bool svg_file_open();
// The final name of the file being written or last written.
const char* svg_file_name();

// Micrometres as millimetres with up to three decimals, as the file writes them ("-12.5").
std::string millimetre_text(int32_t micrometres);
