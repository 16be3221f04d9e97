#include "run/startup.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/hard_clip.h"
#include "drawing/plotter_port.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/graphics_view.h"
#include "pcad/hand_over_file.h"
#include "platform/codepage866.h"
#include "platform/dos_files.h"
#include "platform/line_io.h"
#include "run/menu_loop.h"
#include "platform/processes.h"
#include "run/run_state.h"

StartupState startup;

namespace {

constexpr double no_window_given = -100000.0;

[[noreturn]] void show_usage_and_end(int status = 1) {
    plain_write_line(message_text(14));
    plain_write_line(message_text(15));
    plain_write_line(message_text(16));
    plain_flush();
    std::exit(status);
}

// --help and --version, as Linux users type them: asked for, so both end with status 0.
void answer_long_option(const char* argument) {
    if (std::strcmp(argument, "--HELP") == 0) show_usage_and_end(0);
    if (std::strcmp(argument, "--VERSION") == 0) {
        plain_write_line(message_text(14));
        plain_flush();
        std::exit(0);
    }
}

// A number as the DOS atof reads it: blanks, sign, digits, fraction, exponent; anything after
// that is ignored and no number at all reads as 0. Infinities and NaN are never produced
// from text here, and an overflowing value reads as 0 so that it is refused like one.
double read_number(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return 0.0;
    if (*p == 'E' || *p == 'e') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
            p = q;
        }
    }
    char number[64];
    std::size_t length = static_cast<std::size_t>(p - start);
    if (length >= sizeof number) return 0.0;
    std::memcpy(number, start, length);
    number[length] = '\0';
    double value = std::strtod(number, nullptr);
    return std::isfinite(value) ? value : 0.0;
}

void to_upper_in_place(char* text) {
    for (char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 'a' && c <= 'z') *p = static_cast<char>(c - 'a' + 'A');
    }
}

// "/" introduces an option as "-" does, but a Linux path such as /home/plots/draw.hp is a
// file name: an argument that holds a second "/" is never an option.
bool is_option(const char* argument) {
    if (argument[0] == '-') return true;
    return argument[0] == '/' && std::strchr(argument + 1, '/') == nullptr;
}

// A file name argument (UTF-8, as the system gives it) that the program can hold: every
// character has its code page 866 byte, and it keeps within the limits of a name.
bool name_argument_fits(const char* given) {
    return fits_cp866(given) && std::strlen(given) < static_cast<std::size_t>(name_buffer_size) &&
           dos_name_fits(utf8_to_cp866(given).c_str());
}

// Stores a file name argument, or notes it for refusal: never cut, never with "?" in place
// of a character.
void take_name_argument(char* buffer, const char* given, const char* converted, bool configuration) {
    if (name_argument_fits(given)) {
        set_name(buffer, converted);
        return;
    }
    if (!startup.refused_name.empty()) return;
    startup.refused_name = converted;
    // Shown as a name of the screen's width at most.
    if (startup.refused_name.size() > 79) startup.refused_name.resize(79);
    startup.refused_configuration_name = configuration;
}

void parse_command_line(int argc, char** given) {
    // The arguments arrive as UTF-8; inside, every text is code page 866, in upper case.
    std::vector<std::string> converted;
    for (int i = 0; i < argc; ++i) converted.push_back(utf8_to_cp866(given[i] ? given[i] : ""));
    std::vector<char*> argv;
    for (std::string& argument : converted) {
        to_upper_in_place(argument.data());
        argv.push_back(argument.data());
    }
    int file_arguments = 0;
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (!is_option(argument)) {
            if (file_arguments == 0) {
                take_name_argument(file_names.input_file_name, given[i], argument, false);
                program_state.menu_mode = false;
                program_state.main_menu_wanted = false;
            } else if (file_arguments == 1) {
                take_name_argument(file_names.output_file_name, given[i], argument, false);
            } else {
                show_usage_and_end();
            }
            ++file_arguments;
            continue;
        }
        answer_long_option(argument);
        // The letter must end the argument: -S2 is not -S but an unknown option.
        char letter = argument[1] != '\0' && argument[2] == '\0' ? argument[1] : '\0';
        int values_left = argc - 1 - i;
        switch (letter) {
        case 'H':
            show_usage_and_end();
        case 'R':
            program_state.main_menu_wanted = false;
            break;
        case 'V':
            program_state.view_mode = true;
            break;
        case 'G':
            run_output_state.preview = true;
            break;
        case '$':
            program_state.resume_mode = true;
            break;
        case 'I':
            run_settings.mirror = 1;
            break;
        case 'C':
            if (values_left < 1) {
                report_message(nullptr, message_text(4), report_error);
                exit_program(1);
            }
            ++i;
            take_name_argument(file_names.configuration_file_name, given[i], argv[i], true);
            break;
        case 'P':
            if (values_left < 1) {
                report_message(nullptr, message_text(27), report_error);
                exit_program(1);
            }
            ++i;
            take_name_argument(file_names.pen_table_file_name, given[i], argv[i], false);
            break;
        case 'S': {
            if (values_left < 1) show_usage_and_end();
            double scale = read_number(argv[++i]);
            // A scale of 0 or below has no drawing to give: a bad option value.
            if (!(scale > 0.0)) show_usage_and_end();
            run_settings.scale_factor = scale;
            break;
        }
        case 'O': {
            if (values_left < 1) show_usage_and_end();
            const char* value = argv[++i];
            if (std::strcmp(value, "N") == 0)
                run_settings.orientation = 0;
            else if (std::strcmp(value, "R") == 0)
                run_settings.orientation = 1;
            else if (std::strcmp(value, "D") == 0)
                run_settings.orientation = 2;
            else
                show_usage_and_end();
            break;
        }
        case 'W': {
            if (values_left < 5) show_usage_and_end();
            const char* mode = argv[++i];
            if (std::strcmp(mode, "A") == 0)
                run_settings.window_mode = window_as_input;
            else if (std::strcmp(mode, "C") == 0)
                run_settings.window_mode = window_centered;
            else if (std::strcmp(mode, "P") == 0)
                run_settings.window_mode = window_as_pointed;
            else
                show_usage_and_end();
            startup.window_x0 = read_number(argv[++i]);
            startup.window_y0 = read_number(argv[++i]);
            startup.window_x1 = read_number(argv[++i]);
            startup.window_y1 = read_number(argv[++i]);
            break;
        }
        default:
            report_message(argument, message_text(5), report_error);
            break;
        }
    }
}

// "Invalid parameter(s)" for the refused name; at start-up an error ends the program.
[[noreturn]] void refuse_name_argument() {
    report_message(startup.refused_name.c_str(), message_text(178), report_error);
    exit_program(1);
}

// The configuration is loaded as the configuration screen's file-name field would load it.
void load_start_up_configuration() {
    if (startup.refused_configuration_name) refuse_name_argument();
    char* name = file_names.configuration_file_name;
    if (add_default_extension(name, "CFG") == 0) exit_program(1);
    // Without the file picker, a pattern takes its first matching file.
    if (std::strpbrk(name, "*?") != nullptr && pick_matching_file(name, false) == 0)
        exit_program(1);
    to_upper_in_place(name);
    if (load_configuration(name) == 0) exit_program(1);
}

// -W corners go through the dialog's checks in the dialog's order, each accepted value stored
// before the next check measures from it.
void apply_command_line_window() {
    if (check_minimum_x(startup.window_x0) == 0) exit_program(1);
    window_fields.minimum_x = startup.window_x0;
    if (check_minimum_y(startup.window_y0) == 0) exit_program(1);
    window_fields.minimum_y = startup.window_y0;
    if (check_maximum_x(startup.window_x1) == 0) exit_program(1);
    window_fields.maximum_x = startup.window_x1;
    if (check_maximum_y(startup.window_y1) == 0) exit_program(1);
    window_fields.maximum_y = startup.window_y1;
}

// The input file named on the command line, checked and opened as the dialog (or the view
// screen) would check it; then the title and notice lines.
void prepare_command_line_input(int16_t dialog_activity) {
    char typed[name_buffer_size];
    std::snprintf(typed, sizeof typed, "%s", file_names.input_file_name);
    program_state.activity = dialog_activity;
    int checked = check_input_file(typed);
    program_state.activity = activity_start_up;
    if (checked == 0) exit_program(1);
    plain_write_line(message_text(14));
    plain_write_line(message_text(15));
    plain_flush();
}

[[noreturn]] void command_line_run() {
    // The command line stands in for the plot window dialog: its input check maps the first
    // file of a pen-file set as the dialog does, input pen to output pen (at start-up the
    // mapping would look the pen up the view's way round).
    prepare_command_line_input(activity_plot_window_dialog);
    // A preview sends nothing to a port: the plotter's area comes from the tables, as for a
    // plot file.
    int16_t device = live_configuration.output_device;
    if (run_output_state.preview) live_configuration.output_device = device_disk;
    int reached = compute_hard_clip(run_formats.output_format, live_configuration.paper_size);
    live_configuration.output_device = device;
    if (reached == 0) std::exit(1);
    if (startup.window_x0 != no_window_given) {
        apply_command_line_window();
    } else {
        run_settings.window_mode = run_formats.input_format == run_formats.output_format
                                       ? window_as_input
                                       : window_centered;
    }
    exit_program(run_conversion());
}

// One view of the file named on the command line: the viewer replaces the program, or the
// view failed (reported) and the program ends with status 1.
[[noreturn]] void command_line_view() {
    prepare_command_line_input(activity_graphics_view);
    // -V -G asks for the picture, also where the P-CAD viewer is installed.
    exit_program(run_output_state.preview ? view_as_picture() : view_as_schematic());
}

// The program the viewer starts again: the running program's own file, as the batch file
// names it.
void set_view_program_path(const char* argument_zero) {
    std::string own = own_program_path();
    graphics_view.program_path = !own.empty() ? own : argument_zero;
}

}  // namespace

int dravinox_main(int argc, char** argv) {
    startup.menu_cursor = 2;
    file_names.input_file_name[0] = '\0';
    startup.window_x0 = no_window_given;
    program_state.activity = activity_start_up;
    startup.program_path = argc > 0 && argv[0] ? argv[0] : "DRAVINOX";
    install_break_handler();
    install_plotter_port();
    set_view_program_path(startup.program_path.c_str());

    parse_command_line(argc, argv);

    load_start_up_configuration();
    if (!startup.refused_name.empty()) refuse_name_argument();
    char pen_table_name[name_buffer_size];
    std::snprintf(pen_table_name, sizeof pen_table_name, "%s", file_names.pen_table_file_name);
    if (set_pen_table_file(pen_table_name) == 0) exit_program(1);
    if (program_state.resume_mode && read_hand_over_file() == 0) exit_program(1);
    live_configuration = saved_configuration;

    if (program_state.view_mode) {
        prepare_run_formats();
        if (!program_state.menu_mode) command_line_view();
        start_menu_screens();
        graphics_view_loop();
        // The view of -V is over: the menu's runs convert again rather than view.
        program_state.view_mode = false;
        main_menu_loop();
    }
    prepare_run_formats();
    if (program_state.menu_mode) start_menu_screens();
    if (program_state.main_menu_wanted) main_menu_loop();
    if (program_state.menu_mode) {
        dialog_and_runs();
        exit_program(0);
    }
    command_line_run();
}

void on_ctrl_break() {
    // An end signal is a break answered no; so is a second break while the question waits,
    // which also ends a program whose question cannot be seen (a terminal too small).
    static bool asking = false;
    if (end_requested || asking) {
        discard_partial_output();
        exit_program(1);
    }
    asking = true;
    int answer = report_message(nullptr, message_text(107), report_question);
    asking = false;
    if (answer == answer_no) {
        discard_partial_output();
        exit_program(1);
    }
}
