#include "run/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/plotter_output.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/dos_files.h"
#include "preview/preview_row.h"
#include "run/run_state.h"

int open_run_output(int16_t pen) {
    return run_output_state.preview ? open_preview_output(pen) : open_output_for_pen(pen);
}

int name_preview_file(const char* typed) {
    // Named as the output would be on disk, also when the run is set to a port.
    Configuration kept = live_configuration;
    live_configuration.output_device = device_disk;
    int accepted = check_output_name(typed);
    if (accepted) {
        if (typed[0] != '\0') set_name(file_names.output_file_name, typed);
        name_output_file();
    }
    live_configuration = kept;
    if (!accepted) return 0;
    char* name = file_names.output_file_name;
    char* dot = std::strchr(name + dos_name_offset(name), '.');
    if (dot != nullptr) *dot = '\0';
    add_default_extension(name, "SVG");
    output_files.pen_number_position = -1;
    set_preview_file_name(name);
    return 1;
}

int check_preview_file() {
    const char* name = file_names.output_file_name;
    if (!dos_file_exists(name)) return 1;
    return report_message(name, message_text(227), report_question) == answer_yes ? 1 : 0;
}

int open_output_for_pen(int16_t pen) {
    if (run_formats.output_format == format_sch) return 1;
    int16_t n = run_formats.output_separate ? pen : int16_t{0};
    const Configuration& configuration = live_configuration;
    char* name = file_names.output_file_name;

    if (configuration.output_device == device_disk) {
        int position = output_files.pen_number_position;
        if (n != 0 && position >= 0 && position + 2 <= static_cast<int>(std::strlen(name))) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%.2i", static_cast<int>(n));
            name[position] = digits[0];
            name[position + 1] = digits[1];
        }
        // Written beside the earlier output, which it replaces only when the run succeeds.
        if (open_replacement(output_stream, name, "w+b", false) == 0) return 0;
        write_slot_in_background(output_stream);
        std::string line = text_format("%s %s...", message_text(104), name);
        show_status(line.c_str(), 7);
    } else if (configuration.output_device == device_server) {
        if (!output_stream.is_open()) {
            // The platform maps the port name to its device (DRAVINOX_<NAME> may point it
            // elsewhere); a device that is not there is reported, never created as a file.
            if (!dos_file_exists(name)) {
                report_message(name, system_error_text(ENOENT), report_error);
                return 0;
            }
            if (open_file(output_stream, name, "w+b") == 0) return 0;
        }
    } else {
        // One file per pen: the operator puts each pen in before its plot.
        if (run_formats.output_separate) {
            clear_question_row();
            std::string question = text_format("%s %i : ", message_text(174), static_cast<int>(pen));
            if (ask_user(question.c_str(), answer_yes) != answer_yes) return 0;
            show_key_help(run_key_help);
        }
        show_status(message_text(106), 7);
        if (!open_plot_spool()) return 0;
    }
    zero_point(plotter_position);
    zero_point(emission.current_point);
    return 1;
}
