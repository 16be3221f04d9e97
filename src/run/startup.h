#pragma once
// The program's entry: command line, configuration and pen table, and the four roads.
#include <string>

struct StartupState {
    int menu_cursor = 2;       // main menu item, starts on "Run DRAVINOX"
    std::string program_path;  // argument 0, written into the viewer's batch file
    // -W corners in the user's length unit; x0 = -100000.0 stands for no -W.
    double window_x0 = -100000.0;
    double window_y0 = 0;
    double window_x1 = 0;
    double window_y1 = 0;
    // A file name on the command line that code page 866 cannot hold or that is too long: it
    // is refused once the configuration has set the language ("" when there is none).
    std::string refused_name;
    bool refused_configuration_name = false;
};
extern StartupState startup;

int dravinox_main(int argc, char** argv);
void on_ctrl_break();
