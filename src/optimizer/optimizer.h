#pragma once
// Pen-travel optimizer: reorders (Fast) or reorders, reverses and joins (Slow) each pen.
#include <cstdint>

#include "drawing/work_files.h"

struct OptimizerTotals {
    uint32_t travel_before = 0;
    uint32_t travel_after = 0;
    uint16_t joined_elements = 0;
    uint16_t removed_segments = 0;
};
extern OptimizerTotals optimizer_totals;

int optimize_run();
int optimize_pen(int16_t pen);
