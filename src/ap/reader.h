#pragma once
// The AP-7252A / AP-7251 binary stream into work elements.
#include <cstdint>

struct ApReaderState {
    int32_t block_byte_count = 0;  // bytes of the block being read, its end word included
    bool end_of_job_seen = false;
    bool move_pending = false;     // an x displacement waits for its y
    int32_t pending_x = 0;
};
extern ApReaderState ap_reader;

// Micrometres per step before a file selects full or half step.
constexpr double ap_default_input_unit = 50.0;

int read_ap_file();
