#pragma once
// Labels that the output writes as its plotter's own text command (HP-GL's LB) rather than as
// strokes: drawn as that plotter draws them, with the stroke font at the size, slant and
// direction the writer sends, from the start point it sends.
#include "files/point.h"

// The HP-GL formats without text vectorizing.
bool labels_written_as_text();

// One stroke of a glyph: its points, count of them.
using TextStroke = int (*)(const Point* points, int count);
// Draws the label element being output, stroke by stroke; end becomes where the plotter's pen
// stands after the text. 1 go on, 0 after a reported failure.
int plot_label_as_text(TextStroke stroke, Point& end);
