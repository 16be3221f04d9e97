// Reading CIL-5000 and DMP-51 statements: a two-letter command, up to eight parameters
// separated by spaces or commas, ";" at the end. Only moves, straight draws, the pen and the
// origin change the drawing.
#include "cil/reader.h"

#include <cstdio>
#include <cstring>

#include "config/configuration.h"
#include "drawing/arithmetic.h"
#include "drawing/reader_support.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

CilReaderState cil_reader;

namespace {

constexpr int message_syntax_error = 239;
constexpr double cil_unit = 100.0;   // 0.1 mm
constexpr double dmp_unit = 25.4;    // 0.001 inch

bool is_text_command(const char* mnemonic) {
    static const char* const text_commands[] = {"TX", "TL", "RX", "RL"};
    for (const char* name : text_commands)
        if (std::strcmp(name, mnemonic) == 0) return true;
    return false;
}

// The rest of an overlong statement, up to the ";" or "#" that ends it, belongs to it.
void skip_rest_of_statement() {
    for (;;) {
        int c = next_input_byte();
        if (c == EOF) return;
        c &= 0x7F;
        if (c == ';') return;
        if (c == ctrl_z || c == '#') {
            put_back_input_byte(c);
            return;
        }
    }
}

// An optional sign and digits at text[i], as a 16-bit value; i moves past every digit and
// sign that follows.
int16_t read_parameter(const char* text, int& i) {
    DecimalDigits value;
    if (text[i] == '+' || text[i] == '-') value.negative = text[i++] == '-';
    while (is_digit(text[i])) value.add(text[i++]);
    while (is_digit(text[i]) || text[i] == '+' || text[i] == '-') ++i;
    return low_16_bits(value.value());
}

// Parameters from text[i] on; -1 after a syntax error (already reported), else k + 1.
int parse_parameters(const char* text, int i, bool text_command) {
    for (int k = 0;; ++k) {
        while (text[i] == ' ' || text[i] == ',') ++i;
        if (text[i] == '\0') return k + 1;
        if (k == cil_parameter_count) return -1;
        if (text[i] == '$') {
            ++i;
            continue;
        }
        if (!is_digit(text[i]) && text[i] != '+' && text[i] != '-') return -1;
        cil_reader.parameters[k] = read_parameter(text, i);
        // The text of TX, TL, RX and RL follows the fourth parameter; nothing uses it.
        if (text_command && k == 3) return 4;
    }
}

void update_current_point() {
    emission.current_point = Point{truncate_to_int32(plotter_position.x * input_unit),
                                   truncate_to_int32(plotter_position.y * input_unit)};
}

void update_position() {
    int32_t x = cil_reader.parameters[0];
    int32_t y = cil_reader.parameters[1];
    if (cil_reader.relative)
        plotter_position = Point{wrapping_add(plotter_position.x, x), wrapping_add(plotter_position.y, y)};
    else
        plotter_position = Point{x, y};
    update_current_point();
}

int move(bool relative) {
    WorkElement& element = emission.element_being_built;
    if (emission.pen_state == pen_is_down && element.segment_count == 0) {
        element.segment_count = 1;
        element.kind = element_point;
    }
    if (!end_element()) return 0;
    cil_reader.relative = relative;
    update_position();
    return 1;
}

int draw(bool relative) {
    if (emission.pen_state != pen_is_down && !begin_element()) return 0;
    cil_reader.relative = relative;
    update_position();
    return emit_segment(segment_line);
}

}  // namespace

int report_cil_syntax_error() {
    int16_t answer = report_at_position(nullptr, message_text(message_syntax_error), report_question);
    return answer == answer_yes ? 1 : 0;
}

int read_statement() {
    char* text = cil_reader.statement;
    char* mnemonic = cil_reader.mnemonic;
    cil_reader.statement_dropped = false;
    int length = 0;
    for (;;) {
        int c = next_input_byte();
        if (c == EOF) return end_of_input;
        c &= 0x7F;
        if (c == ctrl_z) return end_of_input;
        if (c == ';') break;
        // "#" ends the statement being read and starts one that repeats its command.
        if (c == '#' && length > 0) {
            put_back_input_byte(c);
            break;
        }
        if (c < ' ' || c > '{') continue;
        if (length == cil_statement_limit) {
            text[length] = '\0';
            if (!report_cil_syntax_error()) return read_stop;
            // Passed over: nothing of a statement this long is executed.
            skip_rest_of_statement();
            cil_reader.statement_dropped = true;
            return 1;
        }
        text[length++] = static_cast<char>(c);
    }
    text[length] = '\0';

    int first_parameter;
    if (text[0] == '#') {
        first_parameter = 1;  // the previous command again
    } else {
        first_parameter = length < 2 ? length : 2;
        std::memcpy(mnemonic, text, static_cast<std::size_t>(first_parameter));
        mnemonic[first_parameter] = '\0';
    }
    int result = parse_parameters(text, first_parameter, is_text_command(mnemonic));
    if (result < 0) return report_cil_syntax_error();
    return result;
}

int read_cil_file() {
    bool dmp = run_formats.input_format == format_dmp51;
    // The unit first, so that the return to the origin lands in this file's units.
    input_unit = dmp ? dmp_unit : cil_unit;
    use_solid_lines();
    // Statements before the first SP draw with pen 1, as the plotter does.
    if (!run_formats.input_separate) select_input_pen(1);
    if (!dmp) cil_pk();

    const char* mnemonic = cil_reader.mnemonic;
    for (;;) {
        int result = read_statement();
        if (result == read_stop) return 0;
        if (result != end_of_input) {
            cil_reader.parameter_count = result - 1;
            if (!check_progress()) return 0;
            if (cil_reader.statement_dropped || mnemonic[0] == '\0') continue;
            const CilCommand* command = find_cil_command(mnemonic);
            if (command == nullptr) {
                if (!report_unsupported_command(mnemonic)) return 0;
                continue;
            }
            result = command->handler();
            if (result == 0) return 0;
            if (result != end_of_input) continue;
        }
        if (!check_stream_error(input_stream)) return 0;
        int next = next_input_file();
        if (next != 8) return next;
    }
}

int cil_ignored() { return 1; }

int cil_unsupported() { return report_unsupported_command(cil_reader.mnemonic); }

int cil_sp() {
    if (!end_element()) return 0;
    // With one file per pen the pen comes from the file name.
    if (!run_formats.input_separate) select_input_pen(cil_reader.parameters[0]);
    return 1;
}

int cil_ma() { return move(false); }
int cil_mr() { return move(true); }
int cil_da() { return draw(false); }
int cil_dr() { return draw(true); }

int cil_so() {
    cil_reader.saved_origin = plotter_position;
    return 1;
}

int cil_pk() {
    if (!end_element()) return 0;
    plotter_position = cil_reader.saved_origin;
    update_current_point();
    cil_reader.saved_origin = Point{};
    return 1;
}
