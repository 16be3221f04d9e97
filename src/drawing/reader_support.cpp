#include "drawing/reader_support.h"

#include <string>
#include <utility>
#include <vector>

#include "drawing/work_files.h"
#include "messages/message_table.h"
#include "messages/reporting.h"

void use_solid_lines() {
    emission.current_line_type = line_type_solid;
    emission.current_pattern_length = 0;
}

namespace {

// The mnemonics asked about in this reading, each with the number of its later occurrences.
// A file of another dialect (plotutils' HP-GL 1.5 polygons) repeats the same few commands
// hundreds of times: one answer serves them all.
struct UnsupportedCommands {
    std::vector<std::pair<std::string, unsigned long>> passed_over;  // in the order first met
};
UnsupportedCommands unsupported_commands;

}  // namespace

int report_unsupported_command(const char* mnemonic) {
    std::string name = mnemonic ? mnemonic : "";
    for (auto& [asked, count] : unsupported_commands.passed_over) {
        if (asked != name) continue;
        ++count;
        reporting.warning_count = static_cast<int16_t>(reporting.warning_count + 1);
        return 1;
    }
    int16_t answer = report_at_position(mnemonic, message_text(105), report_question);
    if (answer != answer_yes) return 0;
    unsupported_commands.passed_over.emplace_back(name, 0);
    return 1;
}

void forget_unsupported_commands() { unsupported_commands.passed_over.clear(); }

void report_passed_over_commands() {
    for (const auto& [mnemonic, count] : unsupported_commands.passed_over) {
        if (count == 0) continue;
        std::string text = text_format(message_text(257), message_text(105), count);
        report_message(mnemonic.c_str(), text.c_str(), report_warning);
    }
    forget_unsupported_commands();
}
