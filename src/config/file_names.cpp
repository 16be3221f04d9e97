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

int build_output_name(char* name);

void upper_case(char* name) {
    for (; *name; ++name) *name = static_cast<char>(cp866_upper(static_cast<uint8_t>(*name)));
}

// Replaces the name part of name (after its directory) by found, keeping the directory: 1,
// or 0 when the result does not fit (reported, the name unchanged).
int put_name_part(char* name, const std::string& found) {
    std::string combined(name, dos_name_offset(name));
    combined += found;
    if (check_name(combined.c_str()) == 0) return 0;
    set_name(name, combined.c_str());
    return 1;
}

// Cuts the name part of name before its extension.
void cut_at_extension(char* name) {
    const char* dot = extension_dot(name);
    if (dot != nullptr) name[dot - name] = '\0';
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
    if (!dos_find_first(file_names.input_file_name, file_names.input_search, found)) {
        // A FIFO, directory or device of that very name is refused as what it is.
        if (!pen_files && !dos_has_wildcard(file_names.input_file_name) &&
            dos_entry_exists(file_names.input_file_name))
            return open_file(input_stream, file_names.input_file_name, "rb");
        return report_not_found(file_names.input_file_name);
    }
    if (put_name_part(file_names.input_file_name, found) == 0) return 0;
    if (pen_files) {
        int16_t pen = pen_number_of_file(found.c_str());
        while (pen == 0) {
            if (!dos_find_next(file_names.input_search, found)) {
                set_name(file_names.input_file_name, remembered);
                return report_not_found(file_names.input_file_name);
            }
            if (put_name_part(file_names.input_file_name, found) == 0) return 0;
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

int check_name(const char* name) {
    if (std::strlen(name) <= name_limit && dos_name_fits(name)) return 1;
    report_message(name, message_text(178), report_error);
    return 0;
}

const char* extension_dot(const char* name) {
    const char* name_part = name + dos_name_offset(name);
    if (name_part[0] == '\0') return nullptr;
    return std::strrchr(name_part + 1, '.');
}

// Long names on Linux: the name part keeps every character; the 8.3 cut of DOS is not made.
int add_default_extension(char* name, const char* extension) {
    std::string result = name;
    if (extension_dot(name) == nullptr) {
        result += '.';
        result += extension;
    }
    if (check_name(result.c_str()) == 0) return 0;
    set_name(name, result.c_str());
    upper_case(name);
    return 1;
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
    const char* dot = extension_dot(name);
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
        const char* found_dot = extension_dot(found.c_str());
        if (found_dot != nullptr) found.resize(static_cast<std::size_t>(found_dot - found.c_str()));
        const char* pattern_dot = extension_dot(name);
        if (pattern_dot != nullptr) found += pattern_dot;
    }
    return put_name_part(name, found);
}

int check_input_file(const char* text) {
    const char* given = text[0] != '\0' ? text : file_names.input_file_name;
    if (check_name(given) == 0) return 0;
    char typed[name_buffer_size];
    set_name(typed, given);
    bool pen_files = file_names.input_pen_files;

    const char* extension = default_input_extension();
    char completed[name_buffer_size];
    set_name(completed, typed);
    if (pen_files) cut_at_extension(completed);
    if (add_default_extension(completed, extension) == 0) return 0;
    set_name(file_names.input_file_name, completed);
    set_name(file_names.input_file_pattern, typed);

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
    if (check_name(name) == 0) return 0;
    const char* name_part = name + dos_name_offset(name);
    const char* dot = std::strchr(name_part, '.');
    bool work_file = dot != nullptr && contains_case_blind(dot, ".$WF");
    if (dot == nullptr && live_configuration.output_separate_files != choice_yes) {
        int16_t format = live_configuration.output_format;
        if (format >= 0 && format < plot_format_count)
            work_file = contains_case_blind(format_defaults[format].output_extension, "$WF");
    }
    // Wildcards would make the replacement of old output take every matching file, and a
    // work-file name would be removed with the work files as the program ends.
    if (std::strpbrk(name, "*?") != nullptr || work_file) {
        report_message(name, message_text(178), report_error);
        return 0;
    }
    // The completed name too: it may take the input's name, which may hold a "?" of its own,
    // or grow past what a name holds.
    char completed[name_buffer_size];
    set_name(completed, name);
    if (build_output_name(completed) == 0) return 0;
    std::string base = completed;
    if (live_configuration.output_separate_files == choice_yes && output_files.pen_number_position > 0)
        base.resize(static_cast<std::size_t>(output_files.pen_number_position));
    if (std::strpbrk(base.c_str(), "*?") != nullptr) {
        report_message(completed, message_text(178), report_error);
        return 0;
    }
    return 1;
}

int check_output_file(const char* text) {
    if (text[0] != '\0') set_name(file_names.output_file_name, text);
    if (name_output_file() == 0) return 0;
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

namespace {

// The "." that ends a base name is looked for in the name part only, so that a directory such
// as ..\PLOTS\ keeps its dots and the pen number lands in the extension. The extension is what
// follows the name part's last ".", so that DRAW.V2 and DRAW.V3 never share their pen files.
int build_output_name(char* name) {
    const Configuration& configuration = live_configuration;
    if (configuration.output_device != device_disk) {
        set_name(name, port_device_name(configuration.output_port));
        output_files.pen_number_position = -1;
        return 1;
    }
    const char* extension = "P??";
    if (configuration.output_separate_files != choice_yes) {
        int16_t format = configuration.output_format;
        extension = format >= 0 && format < plot_format_count
                        ? format_defaults[format].output_extension
                        : "";
    } else {
        cut_at_extension(name);
    }
    if (name[0] == '\0') {
        const char* input = file_names.input_file_name;
        set_name(name, input + name_part_start(input));
        cut_at_extension(name);
    }
    if (add_default_extension(name, extension) == 0) return 0;
    output_files.pen_number_position = pen_number_position_in(name);
    return 1;
}

}  // namespace

int name_output_file() { return build_output_name(file_names.output_file_name); }

int pen_number_position_in(const char* name) {
    const char* dot = extension_dot(name);
    return dot != nullptr ? static_cast<int>(dot - name) + 2 : -1;
}
