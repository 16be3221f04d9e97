#pragma once
// Shared pieces of the drawing tests: a fresh state for every global the drawing modules
// touch, answers and captured lines for the line-mode questions, work files written from
// records, and a format driver row that records what the output pass asks of it.
#include <cstdio>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/clipping.h"
#include "drawing/hard_clip.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/placement.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "support/line_answers.h"
#include "platform/memory_figures.h"
#include "run/driver_table.h"
#include "run/run_state.h"

namespace drawing_test {

inline void reset_drawing_state() {
    emission = EmissionState{};
    input_unit = 24.88;
    plotter_position = Point{};
    placement = PlacementState{};
    output_pass_state = OutputPassState{};
    free_block(segment_buffer);
    clipping = ClippingState{};
    current_pen_parameters = PenParameters{};
    hard_clip = HardClipArea{};
    window_fields = WindowFields{};
    origin_offset = Point{};
    output_driver_override = nullptr;
    run_settings = RunSettings{};
    run_formats = RunFormats{};
    run_counts = RunCounts{};
    memory_figures = MemoryFigures{};
    live_configuration = Configuration{};
    live_configuration.language = language_english;
    file_names = FileNames{};
    pen_table = PenTableState{};
    reporting = ReportingState{};
    program_state = ProgramState{};
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    input_pen_range = PenRange{1, 24};
    output_pen_range = PenRange{1, 24};
}

using ::LineAnswers;

inline std::string element_bytes(const WorkElement& element) {
    uint8_t bytes[element_record_size];
    encode_element(element, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), element_record_size);
}

inline std::string segment_bytes(const SegmentRecord& record) {
    uint8_t bytes[segment_record_size];
    encode_segment(record, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), segment_record_size);
}

inline SegmentRecord line_to(int32_t x, int32_t y) {
    SegmentRecord record;
    record.kind = segment_line;
    record.end = Point{x, y};
    return record;
}

inline SegmentRecord arc_to(uint8_t kind, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    SegmentRecord record;
    record.kind = kind;
    record.end = Point{x, y};
    record.centre = Point{cx, cy};
    record.chord_angle = 5;
    return record;
}

// What the reader side would leave for one pen: its element file and its segment file.
struct PenDrawing {
    std::string elements;
    std::string segments;
    int32_t count = 0;

    void path(const Point& start, const std::vector<SegmentRecord>& records,
              uint8_t kind = element_path) {
        WorkElement element;
        element.segment_offset = static_cast<int32_t>(segments.size());
        element.start = start;
        element.end = records.empty() ? start : records.back().end;
        element.segment_count = static_cast<uint16_t>(records.size());
        element.kind = kind;
        for (const SegmentRecord& record : records) segments += segment_bytes(record);
        elements += element_bytes(element);
        ++count;
    }
    void point(const Point& at, uint8_t kind = element_point) {
        WorkElement element;
        element.segment_offset = static_cast<int32_t>(segments.size());
        element.start = at;
        element.end = at;
        element.segment_count = 1;
        element.kind = kind;
        elements += element_bytes(element);
        ++count;
    }
    void store(int16_t pen) const {
        char name[16];
        std::snprintf(name, sizeof name, "TR%i.$WF", pen);
        write_raw(name, elements);
        std::snprintf(name, sizeof name, "SG%i.$WF", pen);
        write_raw(name, segments);
        emission.pen_element_counts[pen] = count;
    }
    static void write_raw(const char* name, const std::string& bytes) {
        std::FILE* file = std::fopen(name, "wb");
        if (!file) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
};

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
inline std::string point_text(const Point& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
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
