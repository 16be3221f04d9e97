#pragma once
// AP-7252A / AP-7251 output: blocks of big-endian 16-bit words.
#include <cstddef>
#include <cstdint>

#include "drawing/work_files.h"

// Command codes of the AP stream; a command word is 2Ah and the code.
enum ApCode : uint8_t {
    ap_incremental = 0x04,
    ap_pen_down_code = 0x06,
    ap_pen_up_code = 0x07,
    ap_full_step = 0x15,
    ap_half_step = 0x16,
    ap_select_pen = 0x20,  // + pen 1 to 3
    ap_end_of_block = 0x81,
    ap_end_of_job = 0x82,
};
constexpr uint8_t ap_command_byte = 0x2A;
// The longest move written, in steps; the field holds -16384 to 16383.
constexpr int32_t ap_longest_move = 16380;

// Lives from begin_output to end_output; the last written position in steps is
// plotter_position.
struct ApWriterState {
    double output_unit = 50.0;    // micrometres per step
    int32_t maximum_move = 819000;  // micrometres
    int32_t block_size = 1024;
    int32_t block_limit = 1018;
    int32_t block_byte_count = 0;
    Point pen_position;  // micrometres: the point the plotter was last sent to
    // Words wait here and go to the output in large writes; after a write failed nothing more
    // is written (the failure was reported where it was met).
    uint8_t pending[16384] = {};
    std::size_t pending_length = 0;
    bool write_failed = false;
};
extern ApWriterState ap_writer;

// Block size in bytes of the configured choice (1024, 2048, 4096).
int32_t ap_block_bytes();

int ap_begin_output();
double ap_output_unit();
int ap_begin_pen(int16_t pen);
int ap_write_point();
int ap_move_pen_down(const Point& point);
int ap_pen_up();
int ap_draw_segment(const SegmentRecord& record);
int ap_end_output();
// The words waiting in the writer, written out; 0 after a reported failure.
int ap_flush_output();

// One command word counted in the block; one written outside the block accounting.
int ap_command(uint8_t code);
int ap_write_word_raw(uint8_t code);
// One move to a placed point, counted in the block.
int ap_move_to(const Point& point);
