/*
 * Supplies hooks that do nothing and answer 1, so that calls through run_hooks have a valid target
 * until a run installs its own.
 */
#include "drawing/run_hooks.h"

namespace {

int go_on() { return 1; }
int no_further_file() { return 1; }
int open_nothing(int16_t) { return 1; }
int no_operation() { return 1; }
int no_pen(int16_t) { return 1; }
int no_move(const Point&) { return 1; }
int no_segment(const SegmentRecord&) { return 1; }

double no_unit() { return 1.0; }

// Filled by position: the entries must follow the member order of FormatDriver.
constexpr FormatDriver silent_row = {no_operation, no_operation, no_pen,     no_operation, no_operation,
                                     no_move,      no_operation, no_segment, no_operation, no_unit};

const FormatDriver& silent_output() { return silent_row; }

constexpr RunHooks without_run = {go_on, no_further_file, open_nothing, silent_output};

}  // namespace

// Constant-initialized, so that the run's installation at start-up is never undone.
const RunHooks default_run_hooks = without_run;
// A separate copy, so replacing hooks here leaves default_run_hooks intact for restoring them.
RunHooks run_hooks = without_run;
