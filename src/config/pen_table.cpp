// The pen table of the current pair of plot formats and its DRAVINOX_TOL_V1 file: a 16-byte
// header, then one 152-byte record per pair (input format, output format, 25 entries).
#include "config/pen_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/codepage866.h"
#include "platform/console.h"
#include "platform/dos_files.h"

PenTableState pen_table;

namespace {

struct PenTableEditorHook {
    int (*editor)() = nullptr;
};
PenTableEditorHook editor_hook;

// The editor over a saved screen: everything under it comes back as it was.
int edit_over_saved_screen() {
    if (!editor_hook.editor || !screen_in_use()) return 1;
    TextInfo before;
    get_text_info(before);
    BlockSlot saved;
    if (alloc_block(saved, screen_width * screen_height * 2) == 0) return 0;
    save_rectangle(1, 1, screen_width, screen_height, saved.block);
    editor_hook.editor();
    restore_rectangle(1, 1, screen_width, screen_height, saved.block);
    free_block(saved);
    set_window(before.left, before.top, before.right, before.bottom);
    text_attribute(before.attribute);
    goto_xy(before.cursor_column, before.cursor_row);
    return 1;
}

constexpr char pen_file_magic[] = "DRAVINOX_TOL_V1";
constexpr int first_line_limit = 79;
constexpr int pen_entry_bytes = 6;

// Entry layout: output pen (signed), pen size low byte, high byte, speed, acceleration, force.
void encode_table(const PenEntry* entries, uint8_t* bytes) {
    for (int i = 0; i < pen_entry_count; ++i) {
        const PenEntry& entry = entries[i];
        uint8_t* out = bytes + i * pen_entry_bytes;
        out[0] = static_cast<uint8_t>(entry.output_pen);
        out[1] = static_cast<uint8_t>(entry.pen_size & 0xff);
        out[2] = static_cast<uint8_t>(entry.pen_size >> 8);
        out[3] = entry.pen_speed;
        out[4] = entry.pen_acceleration;
        out[5] = entry.pen_force;
    }
}

void decode_table(const uint8_t* bytes, PenEntry* entries) {
    for (int i = 0; i < pen_entry_count; ++i) {
        const uint8_t* in = bytes + i * pen_entry_bytes;
        PenEntry& entry = entries[i];
        entry.output_pen = static_cast<int8_t>(in[0]);
        entry.pen_size = static_cast<uint16_t>(in[1] | in[2] << 8);
        entry.pen_speed = in[3];
        entry.pen_acceleration = in[4];
        entry.pen_force = in[5];
    }
}

void upper_case(char* name) {
    for (; *name; ++name) *name = static_cast<char>(cp866_upper(static_cast<uint8_t>(*name)));
}

bool has_wildcard(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

void take_configured_pair() {
    pen_table.pair_input_format = live_configuration.input_format;
    pen_table.pair_output_format = live_configuration.output_format;
}

// The first line of the file ends at its line feed or after 79 characters, as a text line.
bool read_first_line(std::FILE* stream, char* line) {
    int length = 0;
    while (length < first_line_limit) {
        int c = std::fgetc(stream);
        if (c == EOF) break;
        line[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[length] = '\0';
    return length > 0;
}

enum class LookUp { found, absent, bad };

// Walks the records for the configured pair. The table in memory changes only when the
// pair's record was read whole.
LookUp look_up_pair(StreamSlot& file, long file_length) {
    char line[first_line_limit + 1];
    if (!read_first_line(file.stream, line) || std::strstr(line, pen_file_magic) == nullptr)
        return LookUp::bad;
    long records_start = std::ftell(file.stream);
    if (records_start < 0 || (file_length - records_start) % pen_record_bytes != 0) return LookUp::bad;
    pen_table.file_valid = true;

    for (;;) {
        long position = std::ftell(file.stream);
        int input_format = std::fgetc(file.stream);
        if (input_format == EOF) {
            pen_table.record_position = static_cast<int32_t>(position);
            make_new_pen_table();
            take_configured_pair();
            return LookUp::absent;
        }
        int output_format = std::fgetc(file.stream);
        if (output_format == EOF) return LookUp::bad;
        if (input_format == live_configuration.input_format &&
            output_format == live_configuration.output_format) {
            uint8_t bytes[pen_table_bytes];
            if (read_block(bytes, 1, sizeof bytes, file) == 0) return LookUp::bad;
            decode_table(bytes, pen_table.entries);
            pen_table.record_position = static_cast<int32_t>(position);
            take_configured_pair();
            pen_table.loaded = true;
            return LookUp::found;
        }
        if (seek_file(file, pen_table_bytes, seek_current) == 0) return LookUp::bad;
    }
}

}  // namespace

void make_new_pen_table() {
    for (PenEntry& entry : pen_table.entries) entry = PenEntry{};
}

int load_pen_table(char* name) {
    if (pen_table.loaded) return 1;
    pen_table.editor_top = 0;
    pen_table.editor_row = 1;
    pen_table.editor_column = 1;
    if (add_default_extension(name, "PEN") == 0) return 0;
    if (has_wildcard(name) && pick_matching_file(name, false) == 0) return 0;
    upper_case(name);

    // A directory, FIFO or device of that name is refused by the open below, never taken for
    // a missing file.
    if (!dos_entry_exists(name)) {
        if (!program_state.menu_mode) return report_message(name, message_text(141), report_error);
        if (program_state.activity == activity_pen_table_editor) {
            show_status(message_text(142), 7);
            pen_table.loaded = true;
            pen_table.modified = true;
        }
        pen_table.file_valid = false;
        make_new_pen_table();
        take_configured_pair();
        return 1;
    }

    StreamSlot file;
    if (open_file(file, name, "rb") == 0) return 0;
    long file_length = dos_file_length(name);
    LookUp result = look_up_pair(file, file_length);
    close_file(file);
    if (result == LookUp::bad) {
        pen_table.file_valid = false;
        return report_message(name, message_text(28), report_error);
    }
    return 1;
}

int save_pen_table(const char* name) {
    show_status(message_text(88), 10);
    // The whole file is written anew beside the old one, with the pair's record in its place,
    // and put in the old one's place only when whole: a failing save never damages the table.
    std::string bytes;
    if (pen_table.file_valid) {
        StreamSlot old_file;
        if (open_file(old_file, name, "rb") == 0) return 0;
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, old_file.stream)) > 0) bytes.append(chunk, got);
        if (check_stream_error(old_file) == 0) {
            close_file(old_file);
            return 0;
        }
        if (close_file(old_file) == 0) return 0;
    }
    bool created = !pen_table.file_valid || bytes.size() < pen_file_header_bytes;
    if (created) {
        bytes.assign(pen_file_magic, sizeof pen_file_magic - 1);
        bytes.resize(pen_file_header_bytes, '\0');
        bytes[pen_file_header_bytes - 1] = '\n';
        pen_table.record_position = pen_file_header_bytes;
    }

    uint8_t record[2 + pen_table_bytes];
    record[0] = static_cast<uint8_t>(pen_table.pair_input_format);
    record[1] = static_cast<uint8_t>(pen_table.pair_output_format);
    encode_table(pen_table.entries, record + 2);
    auto position = static_cast<std::size_t>(pen_table.record_position);
    if (position > bytes.size()) position = bytes.size();
    if (bytes.size() < position + sizeof record) bytes.resize(position + sizeof record, '\0');
    std::memcpy(bytes.data() + position, record, sizeof record);

    StreamSlot file;
    if (open_replacement(file, name, "wb", true) == 0) return 0;
    if (write_block(bytes.data(), 1, bytes.size(), file) == 0) {
        abandon_replacements(file);
        return 0;
    }
    // A full disk may show only when the buffer goes out at the close.
    if (commit_replacements(file, nullptr) == 0) return 0;
    pen_table.record_position = static_cast<int32_t>(position);
    pen_table.file_valid = true;
    return 1;
}

int set_pen_table_file(char* name) {
    // The editor's file-name field leaves its edit row here.
    if (screen_in_use()) delete_row();
    if (name[0] == '\0') set_name(name, file_names.pen_table_file_name);
    if (add_default_extension(name, "PEN") == 0) return 0;
    if (std::strcmp(name, file_names.pen_table_file_name) != 0) pen_table.loaded = false;
    if (has_wildcard(name) && pick_matching_file(name, false) == 0) return 0;
    upper_case(name);
    set_name(file_names.pen_table_file_name, name);
    return configuration_hooks.prepare_run_formats();
}

int ask_change_pen_table(const char* text) {
    show_status(text, 12);
    beep();
    if (ask_user(message_text(228), answer_yes) == answer_yes && edit_over_saved_screen() == 0) return 0;
    clear_status_row();
    if (ask_user(message_text(101), answer_yes) == answer_no) return 0;
    if (program_state.menu_mode) {
        show_key_help(run_key_help);
        show_progress_line_again();
    }
    return 1;
}

void install_pen_table_editor(int (*editor)()) { editor_hook.editor = editor; }
