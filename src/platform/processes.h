#pragma once
// Outside programs, run from an argument vector and never through a shell.
#include <string>

// Finds a program on the PATH: the name as written ("PDIFIN.EXE"), then in lower case without
// ".EXE" ("pdifin"). Returns the path found, or "" when there is none.
std::string find_program(const char* name);
// Runs argv[0] (found as find_program finds it) with the arguments, standard output into the
// file output_name (null: unchanged), and waits. Returns the exit code, or -1 when it could not
// be started or did not end normally.
int run_program(const char* const* argv, const char* output_name);
// Replaces this program by argv[0] (a PATH search as the shell does it). Returns only on
// failure, with errno set.
int replace_program(const char* const* argv);
// The path of this program's own executable file.
std::string own_program_path();
