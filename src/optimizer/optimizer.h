#pragma once
// Pen-travel optimizer: reorders (Fast) or reorders, reverses and joins (Slow) each pen.
#include <cstdint>

#include "drawing/work_files.h"
#include "files/file_services.h"

// Pen-up travel sums are kept in 64 bits: 32-bit sums wrap on large drawings, and the choice
// between the stored and the new order, and the percentages, would then be wrong.
struct OptimizerTotals {
    uint64_t travel_before = 0;
    uint64_t travel_after = 0;
    // 32 bits: a drawing of a million strokes joins more than 65 535 of them, and a 16-bit
    // count would print a wrapped figure in the total line.
    uint32_t joined_elements = 0;
    uint32_t removed_segments = 0;
};
extern OptimizerTotals optimizer_totals;

// The pen position the search measures from, and in Slow mode the path being built.
struct OptimizerState {
    Point current_point;
    WorkElement path;               // kind 0 when there is none yet
    uint16_t loaded_segments = 0;   // its segment records held in the segment buffer
    bool path_changed = false;      // its records differ from those in the segment file
    bool path_loaded = false;       // its records are in the segment buffer
    // A placed path's records are read only when a join, the collinear pass or a reversal needs
    // them: until then they wait in the file, to be loaded from this element, this way round.
    WorkElement path_source;
    uint8_t pending_direction = 0;  // 0 nothing waits, 1 forwards, 2 reversed
    // Rewritten records go to the segment file's end in batches.
    BlockSlot appended_records;
    uint32_t appended_count = 0;
    int64_t segment_file_end = 0;   // where the next rewritten record goes
    bool linear_scan = false;       // search by the plain scan instead of the index (comparisons)
    uint16_t segment_capacity = 0;  // records of one path the near heap holds, taken per chunk
    long chunk_position = -1;       // where the chunk's records begin in the element file, -1 unknown
};
extern OptimizerState optimizer_state;

int optimize_run();
int optimize_pen(int16_t pen);

// One chunk: the element array holds count work elements of 23 bytes as read from the element
// file. The chosen elements go to the reorder file; the pen-up distances add to travel.
int order_nearest(uint8_t* elements, int32_t count, uint64_t& travel);
// Slow: count goes down by one for every join.
int order_and_join(uint8_t* elements, int32_t& count, uint64_t& travel);
int flush_path();
// Appends the element's segment records to the segment buffer, forwards (1) or reversed (2).
int load_path_segments(const WorkElement& element, int direction);
// Pen-up travel of the chunk in its stored order, from the current point.
uint64_t stored_order_travel(const uint8_t* elements, int32_t count);

