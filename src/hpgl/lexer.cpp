#include "hpgl/lexer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/labels.h"
#include "messages/message_table.h"
#include "messages/reporting.h"

HpglCoordinateState hpgl_coordinates;
HpglLexerState hpgl_lexer;

namespace {

constexpr int escape = 27;
constexpr int token_limit = 257;
constexpr int device_parameter_limit = 257;

inline bool is_capital(int c) { return c >= 'A' && c <= 'Z'; }

double convert_real(const char* text) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value, std::chars_format::fixed);
    return negative ? -value : value;
}

const char* mnemonic_subject() { return hpgl_lexer.current_mnemonic; }

}  // namespace

int32_t plotter_to_micrometres(int32_t value) {
    double product = static_cast<double>(value) * input_unit;
    // Every 32-bit value times a plotter unit fits 64 bits, where the cast truncates.
    if (product > -9.2e18 && product < 9.2e18)
        return wrap_to_int32(static_cast<int64_t>(product));
    return truncate_to_int32(product);
}

int report_syntax_error() {
    ++hpgl_lexer.syntax_errors;
    int16_t answer = report_at_position(mnemonic_subject(), message_text(168), report_question);
    return answer == answer_yes ? read_ok : read_stop;
}

int next_mnemonic() {
    int pending = 0;
    for (;;) {
        int c = next_input_byte();
        if (c == EOF || c == ctrl_z) return end_of_input;
        if (c == escape) {
            int result = read_escape_sequence();
            if (result == read_stop || result == end_of_input) return result;
            continue;
        }
        if (is_capital(c)) {
            hpgl_lexer.current_mnemonic[pending] = static_cast<char>(c);
            hpgl_lexer.current_mnemonic[pending + 1] = 0;
            if (++pending == 2) return read_ok;
            continue;
        }
        if (c == ' ' || c == ',') continue;
        // Parameters of passed-over commands are skipped here, between commands.
        bool between_commands = c == ';' || is_digit(c) || c == '+' || c == '-' || c == '.' ||
                                c == '\n' || c == '\r';
        if (between_commands && pending == 0) continue;
        hpgl_lexer.current_mnemonic[0] = 0;
        return report_syntax_error();
    }
}

int read_escape_sequence() {
    int c = next_input_byte();
    if (c == EOF) return end_of_input;
    if (c != '.') return report_syntax_error();
    c = next_input_byte();
    if (c == EOF) return end_of_input;
    // Y and Z (plotter on and off, as gnuplot sends them) are plotter controls like ( and ).
    if (c != 0 && std::strchr("()ABEJKLORUYZ", c) != nullptr) return read_ok;
    if (c != 0 && std::strchr("@HIMNPQST", c) != nullptr) return read_device_parameters();
    return report_syntax_error();
}

int read_device_parameters() {
    int count = 0;
    for (;;) {
        int c = next_input_byte();
        if (c == EOF || c == ctrl_z) return end_of_input;
        if (c == ':') {
            hpgl_lexer.parameter_text[count] = 0;
            return read_ok;
        }
        if (count == device_parameter_limit) {
            hpgl_lexer.parameter_text[count] = 0;
            return report_syntax_error();
        }
        hpgl_lexer.parameter_text[count++] = static_cast<char>(c);
    }
}

int read_number_token() {
    HpglLexerState& lexer = hpgl_lexer;
    char* text = lexer.parameter_text;
    std::FILE* stream = input_stream.stream;
    if (stream == nullptr) {
        text[0] = 0;
        return end_of_input;
    }
    int count = 0;
    DecimalDigits integer;
    bool past_point = false;
    auto finish = [&](int result) {
        text[count] = 0;
        lexer.token_integer = integer.value();
        return result;
    };
    for (;;) {
        int c = getc_unlocked(stream);
        if (is_digit(c) || c == '.') {
            if (count == token_limit) return finish(report_syntax_error());
            text[count++] = static_cast<char>(c);
            if (c == '.') past_point = true;
            else if (!past_point) integer.add(c);
            continue;
        }
        if (c == EOF || c == ctrl_z) return finish(end_of_input);
        if (c == ' ' || c == ',') {
            if (count == 0) continue;
            return finish(read_ok);
        }
        if (c == ';') return finish(count == 0 ? no_parameter : read_ok);
        if (c == '+' || c == '-') {
            if (count == 0) {
                text[count++] = static_cast<char>(c);
                integer.negative = c == '-';
                continue;
            }
            ungetc(c, stream);
            return finish(read_ok);
        }
        if (is_capital(c)) {
            ungetc(c, stream);
            return finish(count == 0 ? no_parameter : read_ok);
        }
        // Line ends, tabs and other bytes inside a parameter list are passed over.
    }
}

int read_int(int16_t& out) {
    int result = read_number_token();
    if (result == read_ok) out = low_16_bits(hpgl_lexer.token_integer);
    return result;
}

int read_long(int32_t& out) {
    int result = read_number_token();
    if (result == read_ok) out = static_cast<int32_t>(hpgl_lexer.token_integer);
    return result;
}

int read_real(double& out) {
    int result = read_number_token();
    if (result == read_ok) out = convert_real(hpgl_lexer.parameter_text);
    return result;
}

int read_long_pair(int32_t& x, int32_t& y) {
    int32_t first = 0;
    int32_t second = 0;
    int result = read_long(first);
    if (result != read_ok) return result;
    result = read_long(second);
    if (result == no_parameter) return report_syntax_error();
    if (result != read_ok) return result;
    x = first;
    y = second;
    return read_ok;
}

int read_point(Point& plotter, Point& micrometres) {
    HpglCoordinateState& state = hpgl_coordinates;
    if (!state.scaling) {
        int32_t x = 0;
        int32_t y = 0;
        int result = read_long(x);
        if (result != read_ok) return result;
        result = read_long(y);
        if (result != read_ok) return result;
        Point p{x, y};
        if (state.relative) {
            p.x = static_cast<int32_t>(static_cast<uint32_t>(plotter_position.x) + static_cast<uint32_t>(x));
            p.y = static_cast<int32_t>(static_cast<uint32_t>(plotter_position.y) + static_cast<uint32_t>(y));
        }
        plotter = p;
        micrometres = Point{plotter_to_micrometres(p.x), plotter_to_micrometres(p.y)};
        return read_ok;
    }
    double x = 0;
    double y = 0;
    int result = read_real(x);
    if (result != read_ok) return result;
    result = read_real(y);
    if (result != read_ok) return result;
    if (state.relative) {
        x += state.user_position[0];
        y += state.user_position[1];
    }
    // The user-unit offset is cut to a whole unit before it is scaled.
    Point m;
    m.x = static_cast<int32_t>(static_cast<uint32_t>(state.p1.x) +
        static_cast<uint32_t>(round_to_long(truncate_to_int32(x - state.user_window[0]) / state.user_factors[0])));
    m.y = static_cast<int32_t>(static_cast<uint32_t>(state.p1.y) +
        static_cast<uint32_t>(round_to_long(truncate_to_int32(y - state.user_window[2]) / state.user_factors[1])));
    bool moves_current_point = &micrometres == &emission.current_point;
    plotter = Point{round_to_long(m.x / input_unit), round_to_long(m.y / input_unit)};
    micrometres = m;
    if (moves_current_point) {
        state.user_position[0] = x;
        state.user_position[1] = y;
    }
    return read_ok;
}

int read_length(int32_t& out) {
    if (!hpgl_coordinates.scaling) {
        int32_t value = 0;
        int result = read_long(value);
        if (result == read_ok) out = plotter_to_micrometres(value);
        return result;
    }
    double value = 0;
    int result = read_real(value);
    if (result == read_ok) out = round_to_long(truncate_to_int32(value) / hpgl_coordinates.user_factors[0]);
    return result;
}

int read_label_text(char* buffer, int limit) {
    int count = 0;
    for (;;) {
        int c = next_input_byte();
        if (c == EOF) {
            buffer[count] = 0;
            return end_of_input;
        }
        if (c == label_state.label_terminator) {
            buffer[count] = 0;
            return read_ok;
        }
        if (count == limit) {
            buffer[count] = 0;
            report_at_position(mnemonic_subject(), message_text(176), report_error);
            return read_stop;
        }
        buffer[count++] = static_cast<char>(c);
    }
}

int read_raw_byte(int& out) {
    int c = next_input_byte();
    if (c == EOF) return end_of_input;
    out = c;
    return read_ok;
}
