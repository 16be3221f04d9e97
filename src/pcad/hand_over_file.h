#pragma once
// "$CFGPEN.WF": the configuration and pen table file names and their two flags, handed by
// the graphics view to the program that the viewer's batch file starts again (resume mode).
#include <string>

constexpr const char hand_over_file_name[] = "$CFGPEN.WF";

// The line the view writes: configuration file name, pen table file name, configuration saved
// flag, pen table file valid flag. A name holding a blank or a double quote is written in
// double quotes, a quote in it doubled; every other name as it is.
std::string hand_over_line();
// Writes the line into "$CFGPEN.WF" (text mode). 1, or 0 after a reported failure.
int write_hand_over_file();
// Reads "$CFGPEN.WF" and takes its names and flags: 1, or 0 after a reported error ("Invalid
// parameter(s)" for a damaged file), and then nothing of it is taken.
int read_hand_over_file();
