#pragma once
// The program's entry: command line, configuration and pen table, and the four roads.
int dravinox_main(int argc, char** argv);
void on_ctrl_break();
