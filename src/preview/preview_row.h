#pragma once
// The plot as the plotter will draw it. In a conversion the output pass calls the output
// format's row through the measuring row, which follows the plotter's pen on its way: each
// pen's drawn and pen-up lengths. In a preview the preview row follows the same calls and
// draws them into an SVG file, and no plot output is written.
#include <cstdint>

#include "drawing/format_driver.h"

// The row that measures every call and hands it on to plot_row (the output format's own).
const FormatDriver& measuring_row(const FormatDriver& plot_row);
// The row of a preview: it draws what plot_row's plotter would draw. plot_row is only asked
// to draw the labels its format draws as strokes (through this row again).
const FormatDriver& preview_row(const FormatDriver& plot_row);

// Before an output pass: the figures start from nothing and the pen from the origin.
void begin_plot_measuring();
// The sheet of the next preview is that of the hard-clip area in force now, rather than at
// the output pass (the view draws on the sheet of the configured output format, placed as
// the schematic's area lets the file lie).
void take_preview_sheet();

// The preview's output: set_preview_file_name names NAME.SVG; open_preview_output is the
// output opener of a preview run (the file is begun once, for all pens); finish_preview ends
// the file after a complete output pass and puts it in place; abandon_preview removes what
// a stopped pass left. 1 go on, 0 after a reported failure.
void set_preview_file_name(const char* name);
int open_preview_output(int16_t pen);
int finish_preview();
void abandon_preview();
