#pragma once
// Fixed memory figures standing in for the near and far heaps; tests may set them.
#include <cstdint>

struct MemoryFigures {
    uint32_t free_near_heap = 1048576;        // segment capacity 49,732
    uint64_t free_far_heap = 1024ull * 1024 * 1024;
    // A pen's segment file read back out of its own order is held in memory up to this many
    // bytes; the rest is read from the file as it is needed.
    uint64_t segment_file_budget = 32ull * 1024 * 1024;
};
extern MemoryFigures memory_figures;
