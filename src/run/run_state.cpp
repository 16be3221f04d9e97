/*
 * Defines the run's shared settings, formats and counts, one object each.
 */
#include "run/run_state.h"

RunSettings run_settings;
RunFormats run_formats;
RunCounts run_counts;
