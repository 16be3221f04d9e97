// The hand-over file between a view and the program the viewer starts again. It is read
// before anything else uses the names, so it is checked whole before one value is taken: a
// damaged or planted file changes nothing.
#include "pcad/hand_over_file.h"

#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/dos_files.h"

namespace {

// One line of two names of at most 4095 characters and two flags, with room for quoting.
constexpr std::size_t hand_over_limit = 2 * (2 * name_buffer_size + 2) + 16;

bool needs_quotes(const char* name) { return name[0] == '\0' || std::strpbrk(name, " \t\"") != nullptr; }

std::string written_name(const char* name) {
    if (!needs_quotes(name)) return name;
    std::string quoted = "\"";
    for (const char* p = name; *p; ++p) {
        if (*p == '"') quoted += '"';
        quoted += *p;
    }
    return quoted + "\"";
}

bool acceptable_name(const std::string& name) {
    if (name.empty() || name.size() >= name_buffer_size || !dos_name_fits(name.c_str())) return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '*' || c == '?') return false;
    return true;
}

struct HandOver {
    std::string configuration_name;
    std::string pen_table_name;
    bool configuration_saved = false;
    bool pen_table_valid = false;
};

void skip_blanks(const std::string& text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

// A name as written: bare up to the next blank, or quoted. Control characters, wildcards and
// names too long for the name buffers are refused; the program never writes them.
bool take_name(const std::string& text, std::size_t& at, std::string& name) {
    skip_blanks(text, at);
    name.clear();
    if (at < text.size() && text[at] == '"') {
        for (++at;; ++at) {
            if (at >= text.size()) return false;
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    name += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            name += text[at];
        }
    } else {
        while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\n') name += text[at++];
    }
    return acceptable_name(name);
}

bool take_flag(const std::string& text, std::size_t& at, bool& flag) {
    skip_blanks(text, at);
    if (at >= text.size() || (text[at] != '0' && text[at] != '1')) return false;
    flag = text[at++] == '1';
    return at == text.size() || text[at] == ' ' || text[at] == '\t' || text[at] == '\n';
}

bool parse_hand_over(const std::string& text, HandOver& values) {
    std::size_t at = 0;
    if (!take_name(text, at, values.configuration_name)) return false;
    if (!take_name(text, at, values.pen_table_name)) return false;
    if (!take_flag(text, at, values.configuration_saved)) return false;
    if (!take_flag(text, at, values.pen_table_valid)) return false;
    // Nothing but the line's end may follow.
    skip_blanks(text, at);
    if (at < text.size() && text[at] == '\n') ++at;
    return at == text.size();
}

int damaged() { return report_message(hand_over_file_name, message_text(178), report_error); }

}  // namespace

std::string hand_over_line() {
    return written_name(file_names.configuration_file_name) + " " + written_name(file_names.pen_table_file_name) +
           " " + (configuration_saved_flag ? "1" : "0") + " " + (pen_table.file_valid ? "1" : "0") + "\n";
}

int write_hand_over_file() {
    // What the reader would refuse is not handed over.
    for (const char* name : {file_names.configuration_file_name, file_names.pen_table_file_name})
        if (!acceptable_name(name)) return report_message(name, message_text(178), report_error);
    std::string line = hand_over_line();
    StreamSlot file;
    if (!open_file(file, hand_over_file_name, "wt")) return 0;
    int written = write_block(line.data(), 1, line.size(), file);
    if (!close_file(file)) written = 0;
    return written;
}

int read_hand_over_file() {
    StreamSlot file;
    if (!open_file(file, hand_over_file_name, "rt")) return 0;
    std::string text(hand_over_limit + 1, '\0');
    std::size_t length = std::fread(text.data(), 1, text.size(), file.stream);
    bool failed = std::ferror(file.stream) != 0;
    close_file(file);
    if (failed) return report_message(hand_over_file_name, message_text(172), report_error);
    text.resize(length);
    HandOver values;
    if (length > hand_over_limit || text.find('\0') != std::string::npos || !parse_hand_over(text, values))
        return damaged();
    set_name(file_names.configuration_file_name, values.configuration_name.c_str());
    set_name(file_names.pen_table_file_name, values.pen_table_name.c_str());
    configuration_saved_flag = values.configuration_saved;
    pen_table.file_valid = values.pen_table_valid;
    return 1;
}
