// The configuration record, its DXCFG_V1 file, the pen ranges and the offers of the choice
// lists that follow from the output format, the paper system and the serial ports.
#include "config/configuration.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/configuration_tables.h"
#include "config/pen_table.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/dos_files.h"

Configuration live_configuration;
Configuration saved_configuration;
bool configuration_saved_flag = false;
PortSetup port_setup;
FormatDefaults format_defaults[plot_format_count] = {
    initial_format_defaults[0], initial_format_defaults[1], initial_format_defaults[2],
    initial_format_defaults[3], initial_format_defaults[4], initial_format_defaults[5],
    initial_format_defaults[6],
};
namespace {
int nothing_to_prepare() { return 1; }
int no_pen_mapping(int16_t) { return 1; }
}  // namespace

// Constant-initialized, so that the run's installation at start-up is never undone.
ConfigurationHooks configuration_hooks = {nothing_to_prepare, no_pen_mapping};

namespace {
// Before main: the texts speak the language of the live configuration from the first one on.
[[maybe_unused]] const bool texts_follow_configuration = (text_language = &live_configuration.language, true);
}  // namespace

PenRange input_pen_range = {1, 24};
PenRange output_pen_range = {1, 24};
ChoiceLists choice_lists = initial_choice_lists;
ConfigurationScreenHooks configuration_screen_hooks;

namespace {

constexpr const char* configuration_magic = "DXCFG_V1";
constexpr int first_line_limit = 79;
constexpr int file_field_count = 22;
constexpr int paper_size_count = 10;

// The fields in the order of the file's first line, with the largest value each may hold.
struct FileField {
    int16_t Configuration::*signed_field;
    uint16_t Configuration::*unsigned_field;
    int32_t largest;
};
constexpr FileField file_fields[file_field_count] = {
    {&Configuration::language, nullptr, 1},
    {&Configuration::output_port, nullptr, 5},
    {&Configuration::output_device, nullptr, 2},
    {&Configuration::input_format, nullptr, plot_format_count - 1},
    {&Configuration::output_format, nullptr, plot_format_count - 1},
    {&Configuration::output_separate_files, nullptr, 1},
    {&Configuration::output_coordinates, nullptr, 1},
    {&Configuration::output_units, nullptr, 5},
    {&Configuration::eighth_bit, nullptr, 2},
    {&Configuration::optimization, nullptr, 2},
    {&Configuration::text_vectorizing, nullptr, 1},
    {nullptr, &Configuration::output_record_length, 16384},
    {&Configuration::paper_system, nullptr, 1},
    {&Configuration::paper_size, nullptr, paper_size_count - 1},
    {&Configuration::port_rate, nullptr, 3},
    {&Configuration::port_parity, nullptr, 2},
    {&Configuration::port_stop_bits, nullptr, 1},
    {&Configuration::port_data_bits, nullptr, 1},
    {&Configuration::input_separate_files, nullptr, 1},
    {&Configuration::input_coordinates, nullptr, 1},
    {&Configuration::input_units, nullptr, 1},
    {&Configuration::ap_block_size, nullptr, 2},
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// One number as the "%i" conversion reads it: blanks, a sign, then 0x hexadecimal, a leading
// 0 octal, or decimal. A value too large for any field is held at a limit the range check
// refuses, so it can neither overflow nor wrap into a valid value.
bool read_integer(const char*& text, int64_t& value) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    if (digit_value(*p) >= base) return false;
    constexpr int64_t limit = 1000000000;
    int64_t number = 0;
    for (; digit_value(*p) < base; ++p) {
        number = number * base + digit_value(*p);
        if (number > limit) number = limit;
    }
    value = negative ? -number : number;
    text = p;
    return true;
}

// Reads one line of a text file, keeping at most limit characters; the rest of an overlong
// line is passed over, so that it cannot be taken for the next line. False at the end.
bool read_text_line(std::FILE* stream, char* buffer, std::size_t limit) {
    std::size_t length = 0;
    int c = std::fgetc(stream);
    if (c == EOF) {
        buffer[0] = '\0';
        return false;
    }
    for (; c != EOF && c != '\n'; c = std::fgetc(stream))
        if (length < limit) buffer[length++] = static_cast<char>(c);
    while (length > 0 && buffer[length - 1] == '\r') --length;
    buffer[length] = '\0';
    return true;
}

// A word of an extension line; it ends at a blank. Separators and dots would turn a default
// extension into a path or a second extension, so a word holding one is no extension.
bool read_extension_word(const char*& text, char* extension) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') {
        auto c = static_cast<unsigned char>(*p);
        // "*" and "?" would make the default extension a wildcard, which the replacement of old
        // output would take for many files.
        if (c < 32 || std::strchr("\\/:.*?", c) != nullptr) return false;
        ++p;
    }
    if (p == start) return false;
    std::size_t length = static_cast<std::size_t>(p - start);
    if (length > 3) length = 3;  // the fields hold three characters
    std::memcpy(extension, start, length);
    extension[length] = '\0';
    text = p;
    return true;
}

void read_extension_lines(std::FILE* stream) {
    char line[256];
    for (int format = 0; format < plot_format_count; ++format) {
        if (!read_text_line(stream, line, sizeof line - 1)) return;
        const char* p = line;
        char input_extension[4];
        char output_extension[4];
        if (!read_extension_word(p, input_extension) || !read_extension_word(p, output_extension))
            return;
        std::memcpy(format_defaults[format].input_extension, input_extension, sizeof input_extension);
        std::memcpy(format_defaults[format].output_extension, output_extension, sizeof output_extension);
    }
}

// The numbers of the first line, from its first blank on, into the live configuration.
// False when the line is bad: no blank, only blanks after it, or a value out of its range.
bool read_first_line_numbers(const char* line) {
    const char* p = std::strchr(line, ' ');
    if (p == nullptr) return false;
    const char* rest = p;
    while (is_blank(*rest)) ++rest;
    if (*rest == '\0') return false;

    int64_t values[file_field_count];
    int count = 0;
    while (count < file_field_count && read_integer(p, values[count])) ++count;
    for (int i = 0; i < count; ++i)
        if (values[i] < 0 || values[i] > file_fields[i].largest) return false;
    for (int i = 0; i < count; ++i) {
        const FileField& field = file_fields[i];
        if (field.signed_field)
            live_configuration.*field.signed_field = static_cast<int16_t>(values[i]);
        else
            live_configuration.*field.unsigned_field = static_cast<uint16_t>(values[i]);
    }
    return true;
}

void mark_serial_ports() {
    int ports = serial_port_count();
    choice_lists.output_port[0].offer = ports < 1 ? offer_absent : offer_offered;
    choice_lists.output_port[1].offer = ports < 2 ? offer_absent : offer_offered;
}

void copy_offers(Choice* list, const int16_t* offers, int count) {
    for (int i = 0; i < count; ++i) list[i].offer = offers[i];
}

void mark_output_format_offers(int16_t format) {
    const OutputFormatOffers& offers = output_format_offers[format];
    if (!offers.applies) return;
    copy_offers(choice_lists.output_units, offers.output_units, 6);
    copy_offers(choice_lists.text_vectorizing, offers.text_vectorizing, 2);
    copy_offers(choice_lists.output_coordinates, offers.output_coordinates, 2);
    copy_offers(choice_lists.output_device, offers.output_device, 3);
    copy_offers(choice_lists.paper_size, offers.paper_size, paper_size_count);
}

// The configuration screen's own field change returns at once when nothing changes.
bool unchanged_on_screen(bool on_screen, int16_t format, int16_t current) {
    return on_screen && program_state.activity == activity_configuration_screen && format == current;
}

bool on_configuration_screen() { return program_state.activity == activity_configuration_screen; }

void refresh_screen() {
    if (configuration_screen_hooks.refresh) configuration_screen_hooks.refresh();
}

void redraw_extension_field(bool input_side) {
    if (on_configuration_screen() && configuration_screen_hooks.redraw_extension)
        configuration_screen_hooks.redraw_extension(input_side);
}

// What follows from a new format pair: the run formats, the pen table of the pair, the pen
// ranges (and on the screen the default-extension fields) of both sides.
void follow_format_change() {
    configuration_hooks.prepare_run_formats();
    set_input_separate_files(live_configuration.input_separate_files);
    set_output_separate_files(live_configuration.output_separate_files);
}

}  // namespace

int choice_count(const Choice* list) {
    int count = 0;
    while (list[count].message != 0) ++count;
    return count;
}

int16_t offered_choice(const Choice* list, int16_t value) {
    int count = choice_count(list);
    if (count == 0) return value;
    int start = value >= 0 && value < count ? value : 0;
    if (value == start && list[start].offer == offer_offered) return value;
    for (int step = 1; step <= count; ++step) {
        int candidate = (start + step) % count;
        if (list[candidate].offer == offer_offered) return static_cast<int16_t>(candidate);
    }
    return value;
}

void mark_ports_for_device(int16_t device) {
    int16_t offer = device == device_plotter ? offer_withheld : offer_offered;
    for (int port = 2; port < 6; ++port) choice_lists.output_port[port].offer = offer;
}

PenRange format_pen_range(int16_t format, int16_t separate_files) {
    if (separate_files == choice_yes || !valid_format(format)) return PenRange{1, 24};
    return PenRange{format_defaults[format].first_pen, format_defaults[format].last_pen};
}

const char* plot_format_name(int16_t format) {
    // Message numbers of the names, by format.
    static constexpr int name_messages[plot_format_count] = {175, 151, 152, 153, 154, 155, 156};
    if (!valid_format(format)) return "";
    return message_text(name_messages[format]);
}

int serial_port_count() {
    int ports = 0;
    if (dos_file_exists("COM1")) ++ports;
    if (dos_file_exists("COM2")) ++ports;
    return ports;
}

int load_configuration(const char* name) {
    mark_serial_ports();
    // Only nothing at all at the name is "no configuration": a directory, FIFO or device of
    // that name is refused by the open below.
    if (!dos_entry_exists(name)) {
        configuration_saved_flag = false;
        return 1;
    }
    StreamSlot file;
    if (open_file(file, name, "rt") == 0) return 0;

    char line[first_line_limit + 1];
    bool good = read_text_line(file.stream, line, first_line_limit) &&
                std::strstr(line, configuration_magic) != nullptr && read_first_line_numbers(line);
    if (!good) {
        close_file(file);
        live_configuration = saved_configuration;
        report_message(name, message_text(6), report_error);
        return 0;
    }
    read_extension_lines(file.stream);
    // Closed before the formats are applied: they load the pen table, whose failure at
    // start-up ends the program, and no stream may be left open behind it.
    close_file(file);
    saved_configuration = live_configuration;

    apply_input_format(live_configuration.input_format, false);
    apply_output_format(live_configuration.output_format, false);
    // The offers of the output format are those of a metric paper system; a loaded US paper
    // system is offered its own sizes, so that the screen keeps the loaded paper size.
    mark_paper_sizes(live_configuration.paper_system);
    if (port_setup.init_port) port_setup.init_port();
    return 8;
}

int save_configuration(const char* name) {
    // Written beside the old file and put in its place only when whole: a failing save never
    // leaves the old configuration cut short.
    StreamSlot file;
    if (open_replacement(file, name, "wt", true) == 0) return 0;
    show_status(message_text(86), 10);

    const Configuration& c = saved_configuration;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s %i %i %i %i %i %i %i %i %i %i %i %u %i %i %i %i %i %i %i %i %i %i\n",
                  configuration_magic, c.language, c.output_port, c.output_device, c.input_format,
                  c.output_format, c.output_separate_files, c.output_coordinates, c.output_units,
                  c.eighth_bit, c.optimization, c.text_vectorizing,
                  static_cast<unsigned>(c.output_record_length), c.paper_system, c.paper_size,
                  c.port_rate, c.port_parity, c.port_stop_bits, c.port_data_bits,
                  c.input_separate_files, c.input_coordinates, c.input_units, c.ap_block_size);
    errno = 0;
    bool written = std::fputs(line, file.stream) >= 0;
    for (int format = 0; format < plot_format_count && written; ++format) {
        std::snprintf(line, sizeof line, "%s %s\n", format_defaults[format].input_extension,
                      format_defaults[format].output_extension);
        written = std::fputs(line, file.stream) >= 0;
    }
    // Buffered lines meet a full disk only when they leave the buffer.
    if (written) written = std::fflush(file.stream) == 0;
    if (!written) {
        int error = errno != 0 ? errno : EIO;
        abandon_replacements(file);
        report_message(name, system_error_text(error), report_error);
        return 0;
    }
    if (commit_replacements(file, nullptr) == 0) return 0;
    configuration_saved_flag = true;
    return 1;
}

int apply_input_format(int16_t format, bool on_screen) {
    if (!valid_format(format)) return 1;
    if (unchanged_on_screen(on_screen, format, live_configuration.input_format)) return 1;
    pen_table.loaded = false;
    live_configuration.input_format = format;
    follow_format_change();
    if (on_screen && on_configuration_screen()) refresh_screen();
    return 1;
}

int apply_output_format(int16_t format, bool on_screen) {
    if (!valid_format(format)) return 1;
    if (unchanged_on_screen(on_screen, format, live_configuration.output_format)) return 1;
    pen_table.loaded = false;
    live_configuration.output_format = format;
    mark_output_format_offers(format);
    follow_format_change();
    if (on_screen && on_configuration_screen()) refresh_screen();
    return 1;
}

void mark_paper_sizes(int16_t system) {
    for (int size = 0; size < paper_size_count; ++size) {
        Choice& choice = choice_lists.paper_size[size];
        if (choice.offer == offer_absent) continue;
        // Metric sizes sit at even positions (A4, A3 ...), US sizes at odd ones (A, B ...).
        bool metric_size = size % 2 == 0;
        bool offered = (metric_size && system == paper_metric) || (!metric_size && system == paper_us);
        choice.offer = offered ? offer_offered : offer_withheld;
    }
}

int apply_paper_system(int16_t system) {
    if (system == live_configuration.paper_system) return 1;
    mark_paper_sizes(system);
    refresh_screen();  // the field itself is stored by the caller
    return 1;
}

void set_input_separate_files(int16_t value) {
    live_configuration.input_separate_files = value;
    input_pen_range = format_pen_range(live_configuration.input_format, value);
    redraw_extension_field(true);
}

void set_output_separate_files(int16_t value) {
    live_configuration.output_separate_files = value;
    output_pen_range = format_pen_range(live_configuration.output_format, value);
    redraw_extension_field(false);
}
