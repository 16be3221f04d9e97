#pragma once
// Shared pieces of the drawing tests: the run globals, line answers, pen work files, and a
// format driver row that records what the output pass asks of it.
#include <string>
#include <vector>

#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/work_files.h"
#include "run/driver_table.h"
#include "support/line_answers.h"
#include "support/pen_files.h"
#include "support/run_globals.h"

namespace drawing_test {

// Every call of the output format's operations, as text, e.g. "down 0,0",
// "draw 2 100,0 c 50,0", "up".
struct Recording {
    std::vector<std::string> calls;
    int fail_at = -1;  // the call number that returns 0, -1 none
};
inline Recording recording;

inline int record_call(const std::string& call) {
    recording.calls.push_back(call);
    return static_cast<int>(recording.calls.size()) - 1 == recording.fail_at ? 0 : 1;
}
inline int recording_read_input() { return record_call("read"); }
inline int recording_begin_output() { return record_call("begin_output"); }
inline double recording_output_unit() { return 1.0; }
inline int recording_begin_pen(int16_t pen) {
    return record_call("begin_pen " + std::to_string(pen) + " size " +
                       std::to_string(current_pen_parameters.pen_size));
}
inline int recording_write_label() {
    return record_call("label " + point_text(emission.element_being_built.start));
}
inline int recording_write_point() {
    return record_call("point " + point_text(emission.element_being_built.start));
}
inline int recording_move_pen_down(const Point& p) { return record_call("down " + point_text(p)); }
inline int recording_pen_up() { return record_call("up"); }
inline int recording_draw_segment(const SegmentRecord& record) {
    std::string call = "draw " + std::to_string(output_pass_state.segment_state) + " " +
                       point_text(record.end);
    if (output_pass_state.segment_state != segment_line) call += " c " + point_text(record.centre);
    return record_call(call);
}
inline int recording_end_output() { return record_call("end_output"); }

inline const FormatDriver recording_driver = {
    recording_read_input, recording_begin_output, recording_begin_pen,
    recording_write_label, recording_write_point, recording_move_pen_down,
    recording_pen_up, recording_draw_segment, recording_end_output, recording_output_unit,
};

inline void install_recording_driver() {
    recording = Recording{};
    output_driver_override = &recording_driver;
}

// The output pass over the recording row, drawing as in the input inside a 20 mm window.
inline void set_up_output_pass_test() {
    reset_drawing_state();
    install_recording_driver();
    // The schematic row opens no output file of its own; the recording row stands in.
    run_formats.output_format = format_sch;
    run_settings.window_mode = window_as_input;
    placement.output_window = OutputWindow{-10000, -10000, 10000, 10000};
    placement.mirror_sum = 0;
}

}  // namespace drawing_test
