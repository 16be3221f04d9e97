#pragma once
// What a reader, a writer or the optimizer needs of the run that drives it, installed by the
// run. Without a run (a test, a fuzz target) the defaults go on, read one file, open nothing
// and write through a row that does nothing.
#include <cstdint>

#include "drawing/format_driver.h"

struct RunHooks {
    int (*check_progress)();                  // 1 go on, 0 stop
    int (*next_input_file)();                 // 8 a further input file is open, 1 none, 0 failure
    int (*open_output_for_pen)(int16_t pen);  // 1 go on, 0 stop
    const FormatDriver& (*output_row)();      // the output format's operations
};
extern RunHooks run_hooks;
extern const RunHooks default_run_hooks;

inline int check_progress() { return run_hooks.check_progress(); }
inline int next_input_file() { return run_hooks.next_input_file(); }
