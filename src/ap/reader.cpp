// Reading the AP-7252A / AP-7251 stream: big-endian 16-bit words, each a command (2Ah and a
// code) or one half of a move (bit 15 set, x then y, a 15-bit displacement in steps).
#include "ap/reader.h"

#include <cstdio>

#include "ap/writer.h"
#include "drawing/arithmetic.h"
#include "drawing/reader_support.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

ApReaderState ap_reader;

namespace {

constexpr int subject_block_size = 223;      // "Block size exeeds"
constexpr int subject_end_of_job = 116;      // "END_OF_JOB command not found"

// A displacement field: bit 14 is the sign of the 15-bit number.
int32_t displacement(uint16_t word) {
    if (word & 0x4000) return static_cast<int16_t>(word);
    return word & 0x7FFF;
}

void update_current_point() {
    emission.current_point = Point{truncate_to_int32(plotter_position.x * input_unit),
                                   truncate_to_int32(plotter_position.y * input_unit)};
}

// A pen-up with nothing drawn since the pen-down leaves a point.
int end_with_point() {
    WorkElement& element = emission.element_being_built;
    if (emission.pen_state == pen_is_down && element.segment_count == 0) {
        element.segment_count = 1;
        element.kind = element_point;
    }
    return end_element();
}

// A code or word outside the language is named in small hexadecimal letters.
int unsupported(unsigned value) {
    char mnemonic[8];
    std::snprintf(mnemonic, sizeof mnemonic, "%x", value);
    return report_unsupported_command(mnemonic);
}

int select_pen(uint8_t code) {
    bool was_down = emission.pen_state == pen_is_down;
    if (!end_element()) return 0;
    if (!run_formats.input_separate) select_input_pen(static_cast<int16_t>(code - ap_select_pen));
    // The pen stays down across the change: the new pen's element starts here.
    return was_down ? begin_element() : 1;
}

int check_block_end(int32_t block_size) {
    if (ap_reader.block_byte_count > block_size) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", static_cast<int>(block_size));
        report_at_position(message_text(subject_block_size), text, report_warning);
    }
    ap_reader.block_byte_count = 0;
    return 1;
}

// 1 next word, 0 stop, 2 end of job.
int execute_command(uint8_t code, int32_t block_size) {
    switch (code) {
    case ap_incremental: return 1;
    case ap_pen_down_code:
        if (emission.pen_state == pen_is_down) {
            ++run_counts.duplicate_pen_down;
            return 1;
        }
        return begin_element();
    case ap_pen_up_code:
        if (emission.pen_state != pen_is_down) {
            if (emission.current_output_pen > 0) ++run_counts.duplicate_pen_up;
            return 1;
        }
        return end_with_point();
    case ap_full_step:
        input_unit = 50.0;
        plotter_position = Point{plotter_position.x / 2, plotter_position.y / 2};
        return 1;
    case ap_half_step:
        input_unit = 25.0;
        plotter_position = Point{wrapping_add(plotter_position.x, plotter_position.x),
                                 wrapping_add(plotter_position.y, plotter_position.y)};
        return 1;
    case ap_select_pen + 1:
    case ap_select_pen + 2:
    case ap_select_pen + 3: return select_pen(code);
    case ap_end_of_block: return check_block_end(block_size);
    case ap_end_of_job:
        ap_reader.end_of_job_seen = true;
        return end_with_point() ? 2 : 0;
    default: return unsupported(code);
    }
}

// One file of the stream, up to its end of job or its end. 1 read, 0 stop.
int read_one_file(int32_t block_size) {
    ApReaderState& reader = ap_reader;
    reader.block_byte_count = 0;
    reader.move_pending = false;
    reader.end_of_job_seen = false;
    for (;;) {
        int high = next_input_byte();
        if (high == EOF) break;
        int low = next_input_byte();
        if (low == EOF) low = 0xFF;  // an odd last byte
        if (!check_progress()) return 0;
        reader.block_byte_count += 2;
        auto word = static_cast<uint16_t>(high << 8 | low);

        if (reader.move_pending) {
            reader.move_pending = false;
            plotter_position = Point{wrapping_add(plotter_position.x, reader.pending_x),
                                     wrapping_add(plotter_position.y, displacement(word))};
            update_current_point();
            if (emission.pen_state == pen_is_down && !emit_segment(segment_line)) return 0;
            continue;
        }
        if (high == ap_command_byte) {
            int result = execute_command(static_cast<uint8_t>(low), block_size);
            if (result == 0) return 0;
            if (result == 2) return 1;
            continue;
        }
        if (word & 0x8000) {
            reader.pending_x = displacement(word);
            reader.move_pending = true;
            continue;
        }
        if (!unsupported(word)) return 0;
    }
    if (!check_stream_error(input_stream)) return 0;
    if (!reader.end_of_job_seen &&
        report_message(message_text(subject_end_of_job), "0x82", report_question) != answer_yes)
        return 0;
    return 1;
}

}  // namespace

int read_ap_file() {
    use_solid_lines();
    // Moves before a file selects its step size are read as full steps, the plotter's own
    // setting after power-on, whatever an earlier reading left.
    input_unit = ap_default_input_unit;
    int32_t block_size = ap_block_bytes();
    // A stream that draws before it selects a pen draws with pen 1, the plotter's pen at
    // power-on, rather than with no pen at all.
    if (!run_formats.input_separate) select_input_pen(1);
    for (;;) {
        if (!read_one_file(block_size)) return 0;
        int next = next_input_file();
        if (next != 8) return next;
    }
}
