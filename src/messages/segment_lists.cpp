/*
 * Holds rows of coloured texts as data, in the form draw_segments walks from left to right.
 */
#include "messages/reporting.h"

// (colour, message) pairs; each list ends at the first message 0.
const TextSegment main_menu_key_help[] = {{7, 17}, {10, 19}, {7, 23}, {10, 24}, {7, 25}, {0, 0}};
// Shown again by report_line after a yes during a run.
const TextSegment run_key_help[] = {{7, 17}, {10, 93}, {7, 94}, {0, 0}};
const TextSegment viewer_key_help[] = {{7, 17}, {10, 20}, {7, 21}, {10, 93}, {7, 94}, {0, 0}};
const TextSegment picker_key_help[] = {{7, 17}, {10, 20}, {7, 21}, {10, 24}, {7, 26}, {0, 0}};
const TextSegment configuration_title[] = {{14, 2}, {15, 29}, {0, 0}};
const TextSegment program_title[] = {{14, 2}, {0, 0}};
