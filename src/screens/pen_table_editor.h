#pragma once
// The pen table editor: the pen table of the current pair of plot formats as a grid, one row
// per input pen, with the columns and layout of the output plot format.

enum PenTableUnits : int { units_millimetres = 0, units_inches = 1 };

// From the main menu the editor first offers the pen table file name. 0 when the user asked
// to save and the save failed, else 1.
int pen_table_editor(bool from_main_menu);
// The editor as a run calls it, when an input pen has no output pen.
int pen_table_editor_during_run();
