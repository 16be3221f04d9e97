#pragma once
// The plot window dialog before every run from the menus: input and output file, paper, plot
// window, orientation, scale and mirror image, each field's Esc stepping back one field.

constexpr int dialog_left_with_escape = 27;

// 27 when the user left with Esc on the input file field; 1 when every field was accepted
// (the input file is then open).
int plot_window_dialog();
