// File names: default extensions, the check and opening of the input file (one file, or the
// first of a set of pen files NAME.P01 ... NAME.P24), and the check of the output file name.
#include "config/file_names.h"

#include <cstring>
#include <string>

#include "config/configuration.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/codepage866.h"
#include "platform/console.h"

FileNames file_names;
OutputFilesState output_files;

namespace {

struct PickerHook {
    FilePicker picker = nullptr;
};
PickerHook picker_hook;

constexpr std::size_t name_limit = name_buffer_size - 1;

void upper_case(char* name) {
    for (; *name; ++name) *name = static_cast<char>(cp866_upper(static_cast<uint8_t>(*name)));
}

// Replaces the name part of name (after its directory) by found, keeping the directory.
void put_name_part(char* name, const std::string& found) {
    std::string combined(name, dos_name_offset(name));
    combined += found;
    set_name(name, combined.c_str());
}

// Cuts the name part of name at its first ".".
void cut_at_extension(char* name) {
    char* dot = std::strchr(name + dos_name_offset(name), '.');
    if (dot != nullptr) *dot = '\0';
}

bool contains_case_blind(const std::string& text, const char* wanted) {
    std::string folded = text;
    for (char& c : folded) c = static_cast<char>(cp866_upper(static_cast<uint8_t>(c)));
    return folded.find(wanted) != std::string::npos;
}

// Whether the name the user typed asks for the file picker. With pen files the extension is
// replaced, so only a "?" in front of it selects files.
bool needs_pick(const char* text, bool pen_files) {
    if (std::strchr(text, '*') != nullptr) return true;
    if (!pen_files) return std::strchr(text, '?') != nullptr;
    char base[name_buffer_size];
    set_name(base, text);
    cut_at_extension(base);
    return std::strchr(base, '?') != nullptr;
}

int report_not_found(const char* name) { return report_message(name, message_text(141), report_error); }

// Opens the input file of check_input_file once the name holds the first match; for pen
// files the files of pen 0 are passed over and the pen is mapped.
int open_first_input(bool pen_files, const char* remembered) {
    std::string found;
    if (!dos_find_first(file_names.input_file_name, file_names.input_search, found))
        return report_not_found(file_names.input_file_name);
    put_name_part(file_names.input_file_name, found);
    if (pen_files) {
        int16_t pen = pen_number_of_file(found.c_str());
        while (pen == 0) {
            if (!dos_find_next(file_names.input_search, found)) {
                set_name(file_names.input_file_name, remembered);
                return report_not_found(file_names.input_file_name);
            }
            put_name_part(file_names.input_file_name, found);
            pen = pen_number_of_file(found.c_str());
        }
        file_names.current_input_pen = pen;
        if (configuration_hooks.map_input_pen(pen) == 0) return 0;
    }
    return open_file(input_stream, file_names.input_file_name, "rb");
}

}  // namespace

void set_name(char* buffer, const char* text) {
    std::size_t length = std::strlen(text);
    if (length > name_limit) length = name_limit;
    std::memmove(buffer, text, length);
    buffer[length] = '\0';
}

void add_default_extension(char* name, const char* extension) {
    std::size_t start = dos_name_offset(name);
    std::string result(name, start);
    std::string name_part(name + start);
    if (name_part.size() > 12) name_part.resize(12);
    std::size_t look = name_part.size() < 9 ? name_part.size() : 9;
    if (name_part.find('.') >= look) {
        name_part.resize(name_part.size() < 8 ? name_part.size() : 8);
        name_part += '.';
        name_part += extension;
    }
    result += name_part;
    set_name(name, result.c_str());
    upper_case(name);
}

const char* default_input_extension() {
    const Configuration& configuration = live_configuration;
    if (program_state.activity == activity_graphics_view || program_state.view_mode) {
        if (configuration.output_separate_files == choice_yes) return "P??";
        if (!valid_format(configuration.output_format)) return "";
        return format_defaults[configuration.output_format].output_extension;
    }
    if (configuration.input_separate_files == choice_yes) return "P??";
    if (!valid_format(configuration.input_format)) return "";
    return format_defaults[configuration.input_format].input_extension;
}

int16_t pen_number_of_file(const char* name) {
    const char* dot = std::strrchr(name + dos_name_offset(name), '.');
    if (dot == nullptr || dot[1] == '\0') return 0;
    int pen = 0;
    for (const char* p = dot + 2; *p >= '0' && *p <= '9'; ++p) {
        pen = pen * 10 + (*p - '0');
        if (pen > 32767) return 32767;
    }
    return static_cast<int16_t>(pen);
}

void install_file_picker(FilePicker picker) { picker_hook.picker = picker; }

int pick_matching_file(char* name, bool group_pen_files) {
    if (picker_hook.picker && screen_in_use()) {
        char pattern[name_buffer_size];
        set_name(pattern, name);
        return picker_hook.picker(name, pattern, group_pen_files ? 1 : 0);
    }
    DosFindState search;
    std::string found;
    if (!dos_find_first(name, search, found)) return report_not_found(name);
    if (group_pen_files) {
        std::size_t dot = found.rfind('.');
        if (dot != std::string::npos) found.resize(dot);
        const char* pattern_dot = std::strrchr(name + dos_name_offset(name), '.');
        if (pattern_dot != nullptr) found += pattern_dot;
    }
    put_name_part(name, found);
    return 1;
}

int check_input_file(const char* text) {
    char typed[name_buffer_size];
    set_name(typed, text[0] != '\0' ? text : file_names.input_file_name);
    bool pen_files = file_names.input_pen_files;

    const char* extension = default_input_extension();
    set_name(file_names.input_file_name, typed);
    set_name(file_names.input_file_pattern, typed);
    if (pen_files) cut_at_extension(file_names.input_file_name);
    add_default_extension(file_names.input_file_name, extension);

    if (needs_pick(typed, pen_files)) {
        if (pick_matching_file(file_names.input_file_name, pen_files) == 0) return 0;
    } else {
        file_names.input_file_pattern[0] = '\0';
    }
    upper_case(file_names.input_file_name);
    char remembered[name_buffer_size];
    set_name(remembered, file_names.input_file_name);

    int result = open_first_input(pen_files, remembered);
    // The run finds the other pen files through the pattern (NAME.P??).
    set_name(file_names.input_file_name, remembered);
    return result;
}

bool find_next_input_file(char* found_name) {
    std::string found;
    if (!dos_find_next(file_names.input_search, found)) return false;
    set_name(found_name, found.c_str());
    return true;
}

int check_output_name(const char* text) {
    if (live_configuration.output_device != device_disk) return 1;
    const char* name = text[0] != '\0' ? text : file_names.output_file_name;
    const char* name_part = name;
    for (const char* c = name; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') name_part = c + 1;
    const char* dot = std::strchr(name_part, '.');
    bool work_file = dot != nullptr && contains_case_blind(dot, ".$WF");
    if (dot == nullptr && live_configuration.output_separate_files != choice_yes) {
        int16_t format = live_configuration.output_format;
        if (format >= 0 && format < plot_format_count)
            work_file = contains_case_blind(format_defaults[format].output_extension, "$WF");
    }
    // Wildcards would make the replacement of old output delete every matching file, and a
    // work-file name would be removed with the work files as the program ends.
    if (std::strpbrk(name, "*?") != nullptr || work_file) {
        report_message(name, message_text(178), report_error);
        return 0;
    }
    return 1;
}

int check_output_file(const char* text) {
    if (text[0] != '\0') set_name(file_names.output_file_name, text);
    name_output_file();
    if (live_configuration.output_device != device_disk) return 1;

    DosFindState search;
    std::string found;
    if (!dos_find_first(file_names.output_file_name, search, found)) return 1;
    // A pen-file set never writes NAME.P00, so that file alone is not replaced. One output
    // file named NAME.P00 is replaced, so it is asked for like any other.
    std::string second;
    if (live_configuration.output_separate_files == choice_yes && contains_case_blind(found, ".P00") &&
        !dos_find_next(search, second))
        return 1;
    int answer = report_message(file_names.output_file_name, message_text(227), report_question);
    return answer == answer_yes ? 1 : 0;
}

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
    output_files.pen_number_position = pen_number_position_in(name);
}

int pen_number_position_in(const char* name) {
    const char* dot = std::strchr(name + name_part_start(name), '.');
    return dot != nullptr ? static_cast<int>(dot - name) + 2 : -1;
}
