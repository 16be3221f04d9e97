// The configuration screen: 24 fields over the live configuration. Fields appear and vanish
// as other fields change, and the choices offered follow the output plot format.
#include "screens/configuration_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/codepage866.h"
#include "platform/console.h"
#include "screens/file_picker.h"

namespace {

// Positions in configuration_form, to be renumbered whenever a field is inserted or moved there.
// Only the positions that code refers to have names; parity and stop bits, 5 and 6, are reached by
// counting from field_rate to field_data_bits.
enum ConfigurationField : int {
    field_file_name = 0,
    field_language = 1,
    field_device = 2,
    field_port = 3,
    field_rate = 4,
    field_data_bits = 7,
    field_input_extension = 9,
    field_output_extension = 14,
    field_record_length = 20,
    field_paper_size = 23,
};

constexpr uint16_t largest_record_length = 16384;

// A reference, not a copy: an edit changes live_configuration at once, and assigning to it
// overwrites that object.
Configuration& live = live_configuration;

// Decides which of the two fields sharing column 10 of row 17 may show, the record length or the
// AP block size.
bool ap_output() {
    return live.output_format == format_ap7252a || live.output_format == format_ap7251;
}

// These functions answer nonzero to hide a field. They read the live values afresh at each call,
// so a new value must be stored before the fields that depend on it are drawn.
int hidden_without_port(FieldDescriptor&) { return live.output_device == device_disk; }
int hidden_without_port_parameters(FieldDescriptor&) {
    return live.output_device == device_disk || live.output_port > 1;  // only COM1 and COM2
}
int hidden_input_extension(FieldDescriptor&) { return live.input_separate_files == choice_yes; }
int always_hidden(FieldDescriptor&) { return 1; }
// Both conditions must hold for the field to show: output goes to disk, and it does not go to
// separate files.
int hidden_output_extension(FieldDescriptor&) {
    return !(live.output_device == device_disk && live.output_separate_files == choice_no);
}
int hidden_record_length(FieldDescriptor&) { return live.output_device != device_disk || ap_output(); }
// The exact opposite of the ap_output() test in hidden_record_length, so the two fields of row 17
// never show together. With a port and a format other than AP, neither shows.
int hidden_block_size(FieldDescriptor&) { return !ap_output(); }

// The descriptor's own place, column 11 of row 22, is not used here: the name stands on row 3. The
// row is cleared after the label and before the name, so a shorter name leaves no tail of a longer
// one.
void draw_file_name(FieldDescriptor&) {
    goto_xy(9, 3);
    text_colour(7);
    put_clipped(message_text(31));
    clear_to_end_of_row();
    text_colour(10);
    put_clipped(file_names.configuration_file_name);
}

// Returns the stored text itself, not a copy: writing through it changes the default extension of
// the format now selected. After a change of format the pointer still leads to the former format's
// entry, so it must be fetched again.
char* extension_of(bool input_side) {
    FormatDefaults& defaults = format_defaults[input_side ? live.input_format : live.output_format];
    return input_side ? defaults.input_extension : defaults.output_extension;
}

// The side is told by the field's address, so this needs the element of configuration_form itself;
// a copy of the input field would be drawn with the output extension. Padding to three characters
// keeps the width at six: HP gives "[.HP ]" and covers an earlier "[.PLT]".
void draw_extension(FieldDescriptor& field) {
    goto_xy(field.column, field.row);
    text_colour(7);
    char text[16];
    std::snprintf(text, sizeof text, "[.%-3s]", extension_of(&field == &configuration_form[field_input_extension]));
    put_clipped(text);
}

void draw_record_length(FieldDescriptor& field) {
    goto_xy(field.column, field.row);
    text_colour(7);
    put_clipped(message_text(field.label));
    char text[16];
    // A length of 0 shows as dashes, six columns wide like the numbers, so either form covers the
    // other.
    if (live.output_record_length == 0)
        std::snprintf(text, sizeof text, "   ---");
    else
        std::snprintf(text, sizeof text, "%6u", static_cast<unsigned>(live.output_record_length));
    put_clipped(text);
}

// Works on a copy of the name, which the default extension and the file picker may alter;
// file_names changes only when loading does not answer 0. An empty entry is accepted and loads
// nothing.
int check_configuration_file(const FieldInput& input, FieldDescriptor&) {
    delete_row();  // the edit row; the rows below move up
    if (input.text[0] == '\0') return 1;
    char name[name_buffer_size];
    set_name(name, input.text);
    add_default_extension(name, "CFG");
    if (std::strpbrk(name, "*?") != nullptr && pick_file(name, name, pick_plain_files) == 0) return 0;
    // Done after the picker, so that a picked name is put in upper case as well as a typed one.
    for (char* p = name; *p; ++p) *p = static_cast<char>(cp866_upper(static_cast<uint8_t>(*p)));
    int result = load_configuration(name);
    // No such file keeps the new name (leaving offers to save under it); a bad one the old.
    if (result != 0) set_name(file_names.configuration_file_name, name);
    return result;
}

// A different language answers field_redraw, on which configuration_screen draws the whole screen
// again, because the labels already shown come from message_text in the old language.
int check_language(const FieldInput& input, FieldDescriptor&) {
    return input.number == live.language ? 13 : field_redraw;
}

// The device is stored first, since the hiding functions read it during the refresh: a change to
// disk removes the port field and its parameters, and may bring up the output extension and record
// length.
int change_device(const FieldInput& input, FieldDescriptor&) {
    if (input.number == live.output_device) return 1;
    live.output_device = static_cast<int16_t>(input.number);
    mark_ports_for_device(live.output_device);
    refresh_configuration_form();
    return 1;
}

int change_port(const FieldInput& input, FieldDescriptor&) {
    live.output_port = static_cast<int16_t>(input.number);
    // Only the four parameter fields depend on the port. Going from port 1 to port 2 hides them,
    // and going back shows them again, which is why the port is stored before this loop.
    for (int field = field_rate; field <= field_data_bits; ++field) display_field(configuration_form[field]);
    return 1;
}

int choose_input_format(const FieldInput& input, FieldDescriptor&) {
    return apply_input_format(static_cast<int16_t>(input.number), true);
}

int choose_output_format(const FieldInput& input, FieldDescriptor&) {
    return apply_output_format(static_cast<int16_t>(input.number), true);
}

int choose_input_separate(const FieldInput& input, FieldDescriptor&) {
    set_input_separate_files(static_cast<int16_t>(input.number));
    return 1;
}

int choose_output_separate(const FieldInput& input, FieldDescriptor&) {
    set_output_separate_files(static_cast<int16_t>(input.number));
    return 1;
}

int choose_paper_system(const FieldInput& input, FieldDescriptor&) {
    return apply_paper_system(static_cast<int16_t>(input.number));
}

// Characters that would turn an extension into a path, a second extension or a pattern.
bool extension_character(unsigned char c) { return c >= 32 && std::strchr("\\/:.*?", c) == nullptr; }

// Stores the text itself, as the extension fields have no value pointer. An empty entry keeps the
// old extension, but one of blanks only has length 0 after the skipping below and is refused.
int check_default_extension(const FieldInput& input, FieldDescriptor& field) {
    if (input.text[0] == '\0') return 1;
    // The extensions lie in format_defaults, outside the configuration, so the comparison at the
    // end of configuration_screen cannot notice a change to them. Clearing this flag makes it
    // offer to save all the same.
    configuration_saved_flag = false;
    const char* rest = input.text;
    while (*rest != '\0' && static_cast<unsigned char>(*rest) <= ' ') ++rest;
    // Counted without leading blanks: "  plt" has length 3 and is stored as PLT, while "plot" has
    // 4 and is refused.
    std::size_t length = std::strlen(rest);
    bool good = length >= 1 && length <= 3;
    for (const char* p = rest; good && *p; ++p) good = extension_character(static_cast<unsigned char>(*p));
    if (!good) {
        report_message(rest, message_text(222), report_error);
        return 0;
    }
    char* extension = extension_of(&field == &configuration_form[field_input_extension]);
    // Runs up to and including the length, so the closing zero is copied too: three characters
    // fill four bytes.
    for (std::size_t i = 0; i <= length; ++i)
        extension[i] = static_cast<char>(cp866_upper(static_cast<uint8_t>(rest[i])));
    return 1;
}

int check_record_length(const FieldInput& input, FieldDescriptor&) {
    // Both ends are allowed: 0, which the screen shows as dashes, and 16384. The error text names
    // the upper limit.
    if (input.number >= 0 && input.number <= largest_record_length) return 1;
    std::string text = text_format("%s %i", message_text(122), static_cast<int>(largest_record_length));
    report_message(nullptr, text.c_str(), report_error);
    return 0;
}

// Key help of choice fields: "Press: [Space] ... [RETURN] to accept"; of entry fields:
// "Enter the ... ; Press: [RETURN] to accept".
FieldDescriptor choice_field(int column, int row, int label, int type, int16_t* value, Choice* choices,
                             int help, FieldValidate validate = nullptr, FieldHidden hidden = nullptr) {
    FieldDescriptor field;
    field.column = static_cast<int16_t>(column);
    field.row = static_cast<int16_t>(row);
    field.label = static_cast<int16_t>(label);
    field.type = static_cast<int16_t>(type);
    // Each pair is a text colour and a message number, and the list ends with a pair of zeros. The
    // caller's help message is the third piece here but the second in entry_field.
    const TextSegment help_list[6] = {{7, 17}, {10, 19}, {7, static_cast<int16_t>(help)}, {10, 24}, {7, 26}, {0, 0}};
    for (int i = 0; i < 6; ++i) field.key_help[i] = help_list[i];
    field.value = value;
    field.choices = choices;
    field.validate = validate;
    field.is_hidden = hidden;
    return field;
}

// A field whose value is null relies on its validate function to store the entry, as the file name
// and the two extensions do.
FieldDescriptor entry_field(int column, int row, int label, int type, void* value, int help,
                            FieldValidate validate, FieldDraw draw, FieldHidden hidden = nullptr) {
    FieldDescriptor field;
    field.column = static_cast<int16_t>(column);
    field.row = static_cast<int16_t>(row);
    field.label = static_cast<int16_t>(label);
    field.type = static_cast<int16_t>(type);
    // With help 0, as for the file name, key_help stays as the descriptor's defaults leave it.
    if (help != 0) {
        const TextSegment help_list[6] = {{7, 52}, {10, static_cast<int16_t>(help)}, {7, 18}, {10, 24}, {7, 26}, {0, 0}};
        for (int i = 0; i < 6; ++i) field.key_help[i] = help_list[i];
    }
    field.value = value;
    field.validate = validate;
    field.draw = draw;
    field.is_hidden = hidden;
    return field;
}

ChoiceLists& lists = choice_lists;

// The texts an entry starts from follow the formats and the name: set before every use.
void point_entry_texts() {
    configuration_form[field_file_name].choices = file_names.configuration_file_name;
    // In these entry fields, choices points to the text editing starts from, not to a list.
    // Another format means another entry of format_defaults, so an old pointer would offer the
    // former format's extension.
    configuration_form[field_input_extension].choices = extension_of(true);
    configuration_form[field_output_extension].choices = extension_of(false);
}

void draw_screen() {
    text_attribute(7);
    set_window(1, 1, screen_width, screen_height);
    clear_window();
    show_title_line(1, configuration_title);
    refresh_configuration_form();
}

// Up and Left go back, any other key goes forward, and both ends wrap: back from 0 gives 23,
// forward from 23 gives 0. Hidden fields are not skipped here; the screen's loop calls again with
// the same key until it meets a visible one.
int next_field(int field, int key) {
    if (key == key_up || key == key_left) return field == 0 ? configuration_field_count - 1 : field - 1;
    return field == configuration_field_count - 1 ? 0 : field + 1;
}

void redraw_extension(bool input_side) {
    point_entry_texts();
    display_field(configuration_form[input_side ? field_input_extension : field_output_extension]);
}

}  // namespace

// The order is the order in which the keys move and must agree with ConfigurationField. The always
// hidden input units and coordinates still take up places 11 and 12, so removing them would shift
// the later numbers. The empty descriptor at the end is the extra element beyond
// configuration_field_count.
FieldDescriptor configuration_form[configuration_field_count + 1] = {
    entry_field(11, 22, 49, field_text, nullptr, 0, check_configuration_file, draw_file_name),
    choice_field(9, 4, 32, field_leader_choice, &live.language, lists.language, 53, check_language),
    choice_field(9, 5, 34, field_leader_choice, &live.output_device, lists.output_device, 55, change_device),
    choice_field(9, 6, 33, field_leader_choice, &live.output_port, lists.output_port, 54, change_port,
                 hidden_without_port),
    choice_field(11, 7, 42, field_inline_choice, &live.port_rate, lists.port_rate, 23, nullptr,
                 hidden_without_port_parameters),
    choice_field(37, 7, 43, field_inline_choice, &live.port_parity, lists.port_parity, 23, nullptr,
                 hidden_without_port_parameters),
    choice_field(51, 7, 44, field_inline_choice, &live.port_stop_bits, lists.port_stop_bits, 23, nullptr,
                 hidden_without_port_parameters),
    choice_field(59, 7, 45, field_inline_choice, &live.port_data_bits, lists.port_data_bits, 23, nullptr,
                 hidden_without_port_parameters),
    choice_field(9, 9, 35, field_inline_choice, &live.input_format, lists.input_format, 56, choose_input_format),
    entry_field(64, 9, 220, field_short_text, nullptr, 221, check_default_extension, draw_extension,
                hidden_input_extension),
    choice_field(10, 10, 37, field_leader_choice, &live.input_separate_files, lists.input_separate_files, 23,
                 choose_input_separate),
    choice_field(10, 11, 38, field_inline_choice, &live.input_units, lists.input_units, 23, nullptr,
                 always_hidden),
    choice_field(57, 11, 0, field_inline_choice, &live.input_coordinates, lists.input_coordinates, 23, nullptr,
                 always_hidden),
    choice_field(9, 12, 36, field_inline_choice, &live.output_format, lists.output_format, 56,
                 choose_output_format),
    entry_field(64, 12, 220, field_short_text, nullptr, 221, check_default_extension, draw_extension,
                hidden_output_extension),
    choice_field(10, 13, 37, field_leader_choice, &live.output_separate_files, lists.output_separate_files, 23,
                 choose_output_separate),
    choice_field(10, 14, 38, field_inline_choice, &live.output_units, lists.output_units, 23),
    choice_field(57, 14, 0, field_inline_choice, &live.output_coordinates, lists.output_coordinates, 23),
    choice_field(10, 15, 40, field_leader_choice, &live.optimization, lists.optimization, 23),
    choice_field(10, 16, 46, field_leader_choice, &live.text_vectorizing, lists.text_vectorizing, 23),
    entry_field(10, 17, 41, field_number, &live.output_record_length, 157, check_record_length,
                draw_record_length, hidden_record_length),
    choice_field(10, 17, 41, field_leader_choice, &live.ap_block_size, lists.ap_block_size, 23, nullptr,
                 hidden_block_size),
    choice_field(9, 19, 47, field_leader_choice, &live.paper_system, lists.paper_system, 23, choose_paper_system),
    choice_field(9, 20, 48, field_leader_choice, &live.paper_size, lists.paper_size, 57),
    FieldDescriptor{},
};

void refresh_configuration_form() {
    point_entry_texts();
    refresh_form(configuration_form);
}

// Lets the configuration code have this form redrawn, when formats change for instance, without
// depending on the screen.
void install_configuration_screen_hooks() {
    configuration_screen_hooks.refresh = refresh_configuration_form;
    configuration_screen_hooks.redraw_extension = redraw_extension;
}

// Answers 0 only when the user asked to save and the saving failed; declining to save still gives
// 1.
int configuration_screen() {
    int16_t remembered_activity = program_state.activity;
    program_state.activity = activity_configuration_screen;
    // Unlike the activity, the view mode is not put back on leaving.
    program_state.view_mode = false;
    // Editing starts from the saved configuration, so differences the live one had gathered
    // elsewhere are dropped.
    live = saved_configuration;

    int current = field_file_name;
    int last_key = key_down;
    bool redraw = true;
    bool first_drawing = true;
    for (;;) {
        if (redraw) {
            draw_screen();
            // The first drawing starts at the file name. A later one follows a field_redraw answer
            // and returns to the language field.
            current = first_drawing ? field_file_name : field_language;
            first_drawing = false;
            redraw = false;
            last_key = key_down;
        }
        FieldDescriptor& field = configuration_form[current];
        point_entry_texts();
        // Steps on in the direction of the last movement. With output to disk, Down from the
        // device at 2 passes the hidden fields 3 to 7 and stops at the input format, 8. The loop
        // always ends, since fields such as the language have no hiding function.
        if (field_hidden(field)) {
            current = next_field(current, last_key);
            continue;
        }
        int key = edit_field(field);
        if (key == key_escape) break;
        display_field(field);
        if (key == field_redraw) {
            redraw = true;
        } else if (key == key_up || key == key_left || key == key_right || key == key_down) {
            last_key = key;
            current = next_field(current, key);
        } else if (key == key_enter) {
            // Enter on the last field finishes the screen, whereas Down there wraps to the file
            // name.
            if (current == field_paper_size) break;
            last_key = key;
            current = next_field(current, key);
        } else if (key != field_rejected) {
            beep();  // Tab, PgUp, PgDn from an entry field
        }
    }

    // Escape leaves the loop before the edited field is displayed again, so that is done here.
    display_field(configuration_form[current]);
    int result = 1;
    // Reached by Escape as well as by Enter on the last field, so Escape does not undo the edits.
    if (!(live == saved_configuration) || !configuration_saved_flag) {
        // Taken over before the question: answering no leaves the changes in force for this
        // session and only the file unwritten.
        saved_configuration = live;
        if (ask_user(message_text(85), answer_no) == answer_yes &&
            save_configuration(file_names.configuration_file_name) == 0)
            result = 0;
    }
    // The serial port set-up with the port fields belongs here, once the port layer exists.
    reporting.error_count = 0;
    reporting.warning_count = 0;
    program_state.activity = remembered_activity;
    return result;
}
