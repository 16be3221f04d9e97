// The graphics view: reading, placement and the output pass with the SCH format, then the
// outside viewer, straight away (a command-line view) or after this program has ended (a view
// from the menus, which comes back to the menus through the batch file's restart).
#include "pcad/graphics_view.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/hard_clip.h"
#include "drawing/output_pass.h"
#include "drawing/placement.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/hand_over_file.h"
#include "pcad/outside_programs.h"
#include "pcad/pdif_writer.h"
#include "platform/codepage866.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/line_io.h"
#include "platform/processes.h"

GraphicsViewState graphics_view;
constinit ViewRunSteps view_run_steps;

namespace {

constexpr const char* schematic_file = "$VIEW.SCH";
constexpr const char* viewer_program = "PCCAPS.EXE";

// A failed view: everything has been reported; the counts start again for the view screen,
// and no stream of the view's run stays open into the next one.
int view_failed() {
    reporting.error_count = 0;
    reporting.warning_count = 0;
    reporting.last_write_result = 0;
    file_names.output_file_name[0] = '\0';
    for (StreamSlot* slot : {&input_stream, &element_stream, &segment_stream, &reorder_stream}) close_file(*slot);
    close_schematic_streams();
    return 1;
}

int run_step(int (*step)()) { return step != nullptr && step() != 0; }

// Reading, placement and the output pass, which makes "$VIEW.SCH" through the SCH format.
int make_schematic() {
    const ViewRunSteps& steps = view_run_steps;
    if (!prepare_run_formats()) return 0;
    set_name(file_names.output_file_name, schematic_file);
    if (!run_step(steps.write_report_header)) return 0;
    file_names.output_file_name[0] = '\0';
    program_state.report_file_offered = true;
    program_state.error_file_offered = false;
    run_settings.window_mode = window_as_input;
    compute_hard_clip(format_sch, paper_a);
    return run_step(steps.read_drawing) && place_drawing() && output_pass() && check_progress();
}

int write_batch_file() {
    std::string text = view_batch_text(graphics_view.program_path);
    StreamSlot file;
    if (!open_file(file, "$VIEW.BAT", "wt")) return 0;
    int written = write_block(text.data(), 1, text.size(), file);
    if (!close_file(file)) written = 0;
    return written;
}

// The temporaries the restarted program loads; the flags they change are the hand-over's.
int save_temporaries() {
    bool saved = configuration_saved_flag;
    bool valid = pen_table.file_valid;
    pen_table.file_valid = false;
    if (save_pen_table("$TMP.PEN") && save_configuration("$TMP.CFG")) return 1;
    configuration_saved_flag = saved;
    pen_table.file_valid = valid;
    return 0;
}

// The batch file's two steps run by /bin/sh in place of this program, which has ended.
int hand_over_to_viewer(const std::string& viewer) {
    std::vector<std::string> words = viewer_hand_over_arguments(viewer, graphics_view.program_path);
    std::vector<const char*> arguments;
    for (const std::string& word : words) arguments.push_back(word.c_str());
    arguments.push_back(nullptr);
    if (screen_in_use()) {
        text_attribute(7);
        set_window(1, 1, screen_width, screen_height);
        clear_window();
        update_screen();
    }
    end_text_mode();
    restore_terminal();
    plain_flush();
    replace_program(arguments.data());
    return report_message(arguments[0], system_error_text(errno), report_error);
}

// A double quote cannot be quoted in a batch file line; such a program path is refused.
bool batch_safe_path(const std::string& path) {
    if (path.empty() || path.find('"') != std::string::npos) return false;
    for (unsigned char c : path)
        if (c < 32 || c == 127) return false;
    return true;
}

}  // namespace

std::string view_batch_text(const std::string& program_path) {
    // The path goes in quotes, "%" doubled, so that the command processor takes it as one
    // name and expands nothing in it.
    std::string path;
    for (char c : utf8_to_cp866(program_path.c_str())) {
        if (c == '%') path += '%';
        path += c;
    }
    return text_format("@echo off\ncls\npccaps -r %s\n\"%s\" -c $TMP -p $TMP -V -$", schematic_file, path.c_str());
}

std::vector<std::string> viewer_hand_over_arguments(const std::string& viewer, const std::string& program) {
    // Ctrl-C in the viewer ends the viewer, not the way back: the shell catches it (a caught
    // signal, unlike an ignored one, is the default again in the programs it starts).
    const char* script = "trap : INT; \"$1\" \"$2\" \"$3\"; trap - INT; shift 3; exec \"$@\"";
    return {"/bin/sh", "-c", script, "dravinox-view", viewer, "-r", schematic_file,
            program, "-c", "$TMP", "-p", "$TMP", "-V", "-$"};
}

void propose_view_file() {
    const char* extension = default_input_extension();
    char* input = file_names.input_file_name;
    char* output = file_names.output_file_name;
    if (live_configuration.output_device == device_disk && output[0] != '\0') {
        char* dot = std::strchr(output + dos_name_offset(output), '.');
        if (dot != nullptr) *dot = '\0';
        set_name(input, output);
        add_default_extension(input, extension);
    } else if (std::strpbrk(file_names.input_file_pattern, "*?") != nullptr) {
        set_name(input, file_names.input_file_pattern);
    } else {
        set_name(input, text_format("*.%s", extension).c_str());
    }
}

int view_as_schematic() {
    // The P-CAD road needs its viewer; without it the schematic would be made for nothing.
    if (find_program(viewer_program).empty() && view_run_steps.view_without_viewer != nullptr)
        return view_run_steps.view_without_viewer();
    program_state.activity = activity_schematic_conversion;
    reporting.error_count = 0;
    reporting.warning_count = 0;
    reporting.last_write_result = 0;
    forget_progress_line();
    show_key_help(run_key_help);
    if (!make_schematic()) return view_failed();

    if (!program_state.menu_mode) {
        remove_work_files();
        const char* const arguments[] = {viewer_program, "-r", schematic_file, nullptr};
        run_outside_program(outside_replace, viewer_program, arguments);
        return view_failed();
    }
    // Without the viewer the program would end for nothing and start again.
    std::string viewer = find_program(viewer_program);
    if (viewer.empty()) {
        report_message(viewer_program, system_error_text(ENOENT), report_error);
        return view_failed();
    }
    if (!batch_safe_path(graphics_view.program_path)) {
        report_message(graphics_view.program_path.c_str(), message_text(178), report_error);
        return view_failed();
    }
    if (!write_hand_over_file() || !write_batch_file() || !save_temporaries()) return view_failed();
    remove_work_files();
    hand_over_to_viewer(viewer);
    return view_failed();
}
