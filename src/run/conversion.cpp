// One conversion run: reading, placement, optimization and the output pass, with the format
// preparation, the reading step, the progress check and the step to the next pen file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/arithmetic.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/plotter_output.h"
#include "drawing/placement.h"
#include "drawing/reader_support.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "optimizer/optimizer.h"
#include "pcad/graphics_view.h"
#include "pcad/pdif_writer.h"
#include "platform/dos_files.h"
#include "platform/line_io.h"
#include "platform/memory_figures.h"
#include "preview/plot_figures.h"
#include "preview/preview_row.h"
#include "run/driver_table.h"
#include "run/output_files.h"
#include "run/report.h"
#include "run/run_state.h"
#include "run/startup.h"

namespace {


constexpr int key_escape = 27;

// An input that ends with the pen down leaves its last element open: end it as a final pen-up
// would (a pen-down without movement becomes a point), so that its strokes reach the output
// and the output pass starts with the pen up.
int end_open_element() {
    if (emission.pen_state != pen_is_down) return 1;
    WorkElement& element = emission.element_being_built;
    if (element.kind != element_path) {
        emission.pen_state = pen_is_up;
        return 1;
    }
    if (element.segment_count == 0) {
        element.segment_count = 1;
        element.kind = element_point;
    }
    return end_element();
}

// Replaces the name part of the input file name, keeping its directory.
void put_found_name(const char* found) {
    char* name = file_names.input_file_name;
    std::size_t name_part = 0;
    for (std::size_t i = 0; name[i]; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') name_part = i + 1;
    char combined[name_buffer_size * 2];
    std::memcpy(combined, name, name_part);
    std::size_t room = sizeof combined - name_part - 1;
    std::strncpy(combined + name_part, found, room);
    combined[sizeof combined - 1] = '\0';
    set_name(name, combined);
}

}  // namespace

void show_reading() {
    std::string line = text_format("%s %s...", message_text(103), stream_file_name(input_stream));
    show_status(line.c_str(), 7);
}

void close_run_streams() {
    reporting.error_count = 0;
    reporting.warning_count = 0;
    reporting.last_write_result = 0;
    close_file(output_stream);
    close_pen_files();
    close_file(reorder_stream);
    close_schematic_streams();
}

int run_check_progress() {
    // SIGTERM or SIGHUP: the run ends as a break answered no does.
    if (termination_requested) {
        report_message(nullptr, message_text(107), report_error);
        discard_partial_output();
        exit_program(1);
    }
    if (break_requested) {
        break_requested = 0;
        on_ctrl_break();
    }
    if (key_waiting()) {
        int key = read_key_code();
        if (key == key_escape &&
            report_message(nullptr, message_text(107), report_question) == answer_no) {
            reporting.error_count = static_cast<int16_t>(reporting.error_count + 1);
            return 0;
        }
    }
    if (reporting.last_write_result == -1) {
        int error = reporting.last_write_error != 0 ? reporting.last_write_error : EIO;
        reporting.last_write_result = 0;
        report_message("DRAVINOX.REP", system_error_text(error), report_error);
        return 0;
    }
    if (reporting.error_count != 0) {
        reporting.error_count = 0;
        return 0;
    }
    return 1;
}

int run_next_input_file() {
    if (end_open_element() == 0) return 0;
    // A single input file has no further pens to look for.
    if (!run_formats.input_separate) return 1;
    for (;;) {
        char found[name_buffer_size * 2] = {};
        if (!find_next_input_file(found)) return 1;
        put_found_name(found);
        if (open_file(input_stream, file_names.input_file_name, "rb") == 0) return 0;
        int16_t pen = pen_number_of_file(file_names.input_file_name);
        if (pen == 0) continue;
        file_names.current_input_pen = pen;
        if (map_input_pen(pen) == 0) return 0;
        break;
    }
    zero_point(plotter_position);
    zero_point(emission.current_point);
    show_reading();
    return 8;
}

int read_drawing() {
    zero_point(plotter_position);
    run_counts.duplicate_pen_down = 0;
    run_counts.duplicate_pen_up = 0;
    // Current point, extents, element counts, pen files and the line type of a new reading.
    reset_emission_for_run();
    show_reading();

    int16_t format =
        valid_format(run_formats.input_format) ? run_formats.input_format : int16_t{format_sch};
    forget_unsupported_commands();
    if (format_drivers[format].read_input() == 0) return 0;
    if (end_open_element() == 0 || write_pending_segments() == 0) return 0;

    report_passed_over_commands();

    if (run_counts.duplicate_pen_down != 0) {
        std::string text =
            text_format(message_text(170), static_cast<unsigned>(run_counts.duplicate_pen_down));
        report_message(nullptr, text.c_str(), report_warning);
    }
    if (run_counts.duplicate_pen_up != 0) {
        std::string text =
            text_format(message_text(169), static_cast<unsigned>(run_counts.duplicate_pen_up));
        report_message(nullptr, text.c_str(), report_warning);
    }
    close_file(input_stream);

    Extents& extents = emission.extents;
    // The drawing is cut to the window its input declared.
    const InputWindow& window = emission.input_window;
    if (window.in_force) {
        if (window.low.x > extents.xmin) extents.xmin = window.low.x;
        if (window.low.y > extents.ymin) extents.ymin = window.low.y;
        if (window.high.x < extents.xmax) extents.xmax = window.high.x;
        if (window.high.y < extents.ymax) extents.ymax = window.high.y;
    }
    extents.xmin = wrapping_add(extents.xmin, -1);
    extents.ymin = wrapping_add(extents.ymin, -1);
    extents.xmax = wrapping_add(extents.xmax, 1);
    extents.ymax = wrapping_add(extents.ymax, 1);

    if (emission.total_element_count == 0) {
        report_message(file_names.input_file_name, message_text(224), report_error);
        return 0;
    }
    run_counts.drawing_width = wrapping_subtract(extents.xmax, extents.xmin);
    run_counts.drawing_height = wrapping_subtract(extents.ymax, extents.ymin);
    close_pen_files();
    return check_progress();
}

RunOutputState run_output_state;

void install_run_hooks() {
    run_hooks = RunHooks{run_check_progress, run_next_input_file, open_run_output, run_output_row};
    configuration_hooks = ConfigurationHooks{prepare_run_formats, map_input_pen};
    view_run_steps = ViewRunSteps{write_report_header, read_drawing, view_as_picture};
}

namespace {
// Before main, so that every road into a run (command line, menus, tests) finds them.
[[maybe_unused]] const bool run_hooks_installed = (install_run_hooks(), true);
}  // namespace

int run_conversion() {
    reporting.error_count = 0;
    reporting.warning_count = 0;
    reporting.last_write_result = 0;
    forget_progress_line();
    forget_run_messages();
    live_configuration = saved_configuration;

    // DMP-51 is read, never written: refused before any file is touched, rather than a run
    // that ends with an empty output as if it were the drawing.
    if (live_configuration.output_format == format_dmp51) {
        std::string format = plot_format_name(format_dmp51);
        format.erase(format.find_last_not_of(' ') + 1);
        report_message(format.c_str(), message_text(259), report_error);
        return 1;
    }
    char typed[name_buffer_size];
    std::strncpy(typed, file_names.output_file_name, sizeof typed - 1);
    typed[sizeof typed - 1] = '\0';
    if (run_output_state.preview) {
        if (name_preview_file(typed) == 0) return 1;
        if (!program_state.menu_mode && check_preview_file() == 0) return 0;
    } else if (!program_state.menu_mode) {
        if (check_output_name(typed) == 0) return 1;
        if (check_output_file(typed) == 0) return 0;
    }
    if (!run_formats.input_separate) emission.current_output_pen = -1;

    if (write_report_header() == 0) return 1;
    program_state.activity = activity_conversion_run;
    program_state.report_file_offered = true;
    program_state.error_file_offered = false;
    show_key_help(run_key_help);
    if (prepare_run_formats() == 0) return 1;
    close_run_streams();
    // The directory's lock is held from the report header on: these are this run's files.
    delete_work_files();

    int result = 0;
    if (read_drawing() == 0 || place_drawing() == 0 || optimize_run() == 0 || check_output_draws() == 0) {
        result = 1;
    } else {
        result = output_step();
    }
    report_held_back_lines();
    close_run_streams();
    return result;
}

namespace {

// The name that stands for the output's files: the file itself, or the pen-file set NAME.P??
// (the pen files carry their numbers in the name by now: NAME.P07).
std::string output_files_name() {
    std::string name = file_names.output_file_name;
    int position = output_files.pen_number_position;
    if (run_formats.output_separate && position > 0 &&
        static_cast<std::size_t>(position) + 1 < name.size()) {
        name[static_cast<std::size_t>(position)] = '?';
        name[static_cast<std::size_t>(position) + 1] = '?';
    }
    return name;
}

}  // namespace

// The new output was written beside the old one; only now does it take the old one's place.
// With one file per pen the old set goes, but for the pens written again.
int commit_output() {
    if (live_configuration.output_device != device_disk || file_names.output_file_name[0] == '\0')
        return commit_replacements(output_stream, nullptr);
    return commit_replacements(output_stream, output_files_name().c_str());
}

// The output pass, with the plot's figures; a preview writes NAME.SVG instead of the output,
// and the name stays out of the pass, which would delete the older file before the new one
// is complete. 0 done, 1 failed.
int output_step() {
    begin_plot_measuring();
    char preview_name[name_buffer_size] = "";
    if (run_output_state.preview) {
        set_name(preview_name, file_names.output_file_name);
        file_names.output_file_name[0] = '\0';
    }
    run_output_state.writing = true;
    start_plotter_run();
    int done = output_pass();
    if (done && run_output_state.preview) done = finish_preview();
    // The new output was written beside the earlier one and takes its place only now.
    if (done && !run_output_state.preview) done = commit_output();
    if (!done) discard_partial_output();
    run_output_state.writing = false;
    if (run_output_state.preview) set_name(file_names.output_file_name, preview_name);
    if (!done) return 1;
    report_plotter_run();
    report_plot_figures();
    return 0;
}

// A run that stops while it writes leaves its earlier output as it was: what it wrote under
// temporary names goes.
void discard_partial_output() {
    if (!run_output_state.writing) return;
    run_output_state.writing = false;
    if (run_output_state.preview) {
        abandon_preview();
        return;
    }
    abandon_plot();
    abandon_replacements(output_stream);
    close_file(output_stream);
}
