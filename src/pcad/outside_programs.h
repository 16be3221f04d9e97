#pragma once
// The outside P-CAD programs: the import that turns the PDIF file into "$VIEW.SCH", and the
// start of the schematic editor.
#include <string>

enum OutsideMode { outside_wait, outside_replace };

// Waits for the program (its messages go into "DRAVINOX.ERR") or replaces this program by
// it. arguments: the argument vector, the program's name first, ended by a null. 1 when the
// program ended with exit code 0, 0 after a reported failure; replace returns only on failure.
int run_outside_program(OutsideMode mode, const char* program, const char* const* arguments);
bool file_exists(const char* name);

// After the PDIF file is complete: runs PDIFIN1.EXE or PDIFIN.EXE on it. 1 when "$VIEW.SCH"
// was made; 0 otherwise (reported; without an import program the PDIF file is kept as
// NAME.PDF).
int import_schematic();
// Deletes "DRAVINOX.ERR", "OUTPDIF.$WF" and "PDIFIN.LOG" after the streams are closed.
void discard_schematic_files();
// The third argument of PDIFIN1.EXE: DRAVINOX_PDIFIN1_OPTION, else "-nc".
std::string pdifin1_option();
