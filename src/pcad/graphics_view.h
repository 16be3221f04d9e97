#pragma once
// The graphics view: a plot file, read in the configured output format and placed as it lies,
// becomes the schematic "$VIEW.SCH", which the outside editor PCCAPS.EXE shows.
#include <string>
#include <vector>

// The run's steps the view takes, installed by the run control before main (constant
// initialized, so that nothing undoes the installation).
struct ViewRunSteps {
    int (*write_report_header)() = nullptr;
    int (*read_drawing)() = nullptr;
    // The view where the P-CAD viewer is not installed: the file drawn as a picture for the
    // desktop. The result is view_as_schematic's.
    int (*view_without_viewer)() = nullptr;
};
extern ViewRunSteps view_run_steps;

struct GraphicsViewState {
    // The program that the viewer's batch file starts again (the running program's own file).
    std::string program_path;
};
extern GraphicsViewState graphics_view;

// The file the view screen proposes: the output file name cut at its "." (with output to
// disk), else the kept input pattern, else "*." and the view's default input extension; it
// goes into the input file name.
void propose_view_file();
// 1 when the view failed (already reported), 0 when the viewer was started. With the menus
// a successful view does not return: the viewer and then this program again replace it.
// Where PCCAPS.EXE is not on the PATH the view without the viewer is taken instead.
int view_as_schematic();

// "$VIEW.BAT" as the view writes it (text, CR LF line ends, no end after the last line).
std::string view_batch_text(const std::string& program_path);
// The argument vector that replaces this program after a view from the menus: /bin/sh runs
// the viewer on "$VIEW.SCH" and then the program with -c $TMP -p $TMP -V -$. Every name is
// an argument of its own; the script itself is fixed text.
std::vector<std::string> viewer_hand_over_arguments(const std::string& viewer, const std::string& program);
