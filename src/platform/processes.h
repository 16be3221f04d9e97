#pragma once
// Outside programs, run from an argument vector and never through a shell.
#include <string>

// Finds a program on the PATH: the name as written ("PDIFIN.EXE"), then in lower case without
// ".EXE" ("pdifin"). Returns the path found, or "" when there is none.
std::string find_program(const char* name);
// How a run of an outside program went.
enum class ProgramOutcome { ended, output_not_opened, not_started };
struct ProgramResult {
    ProgramOutcome outcome = ProgramOutcome::not_started;
    int exit_code = -1;  // when it ended; a program ended by a signal counts 128 + the signal
    int error = 0;       // errno of what failed otherwise
};
// Runs argv[0] (found as find_program finds it) with the arguments and waits. Standard output
// and standard error go into the file output_name (a DOS name, created or emptied, never
// through a symbolic link), standard input is /dev/null: the program runs unattended and
// leaves the terminal as it was. Without output_name all three stay as they are.
ProgramResult run_program(const char* const* argv, const char* output_name);
// Replaces this program by argv[0] (a PATH search as the shell does it). Returns only on
// failure, with errno set.
int replace_program(const char* const* argv);
// The path of this program's own executable file.
std::string own_program_path();
// The value of an environment variable, "" when it is not set.
std::string environment_value(const char* name);
