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
#include "run/run_state.h"

OutputFilesState output_files;

namespace {

constexpr int port_count = 6;
const char* const port_names[port_count] = {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "PRN"};

// The name part of a name starts after its last directory separator or drive prefix.
std::size_t name_part_start(const char* name) {
    std::size_t start = 0;
    for (std::size_t i = 0; name[i]; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') start = i + 1;
    return start;
}

}  // namespace

const char* port_device_name(int16_t port) {
    if (port < 0 || port >= port_count) return "";
    return port_names[port];
}

// The "." that ends a base name is looked for in the name part only, so that a directory such
// as ..\PLOTS\ keeps its dots and the pen number lands in the extension.
void name_output_file() {
    char* name = file_names.output_file_name;
    const Configuration& configuration = live_configuration;
    if (configuration.output_device != device_disk) {
        set_name(name, port_device_name(configuration.output_port));
        output_files.pen_number_position = -1;
        return;
    }
    const char* extension = "P??";
    if (configuration.output_separate_files != choice_yes) {
        int16_t format = configuration.output_format;
        extension = format >= 0 && format < plot_format_count
                        ? format_defaults[format].output_extension
                        : "";
    } else {
        char* dot = std::strchr(name + name_part_start(name), '.');
        if (dot != nullptr) *dot = '\0';
    }
    if (name[0] == '\0') {
        const char* input = file_names.input_file_name;
        set_name(name, input + name_part_start(input));
        char* dot = std::strchr(name, '.');
        if (dot != nullptr) *dot = '\0';
    }
    add_default_extension(name, extension);
    const char* dot = std::strchr(name + name_part_start(name), '.');
    output_files.pen_number_position = dot != nullptr ? static_cast<int>(dot - name) + 2 : -1;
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
        if (open_file(output_stream, name, "w+b") == 0) return 0;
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
