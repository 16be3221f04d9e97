#include "hpgl/lexer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawing/work_files.h"
#include "files/file_services.h"
#include "files/input_bytes.h"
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

constexpr double powers_of_ten[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The token as a real, as convert_real reads its text. A whole number of at most 2^53 and a
// power of ten of at most 10^22 are both exact in a double, so their quotient is the one
// correctly rounded value of the decimal number, which is what the text conversion gives.
[[gnu::always_inline]] inline double token_real() {
    const HpglLexerState& lexer = hpgl_lexer;
    char sign = lexer.parameter_text[0];
    bool signed_text = sign == '+' || sign == '-';
    // Nineteen digits or fewer cannot have wrapped.
    int digits = lexer.token_real_length - signed_text - (lexer.token_points > 0);
    if (digits > 19 || lexer.token_digits > (uint64_t{1} << 53) || lexer.token_decimals > 22)
        return convert_real(lexer.parameter_text);
    double value = static_cast<double>(lexer.token_digits);
    // A whole number needs no division: by 1 it would give the same value.
    if (lexer.token_decimals != 0) value /= powers_of_ten[lexer.token_decimals];
    return sign == '-' ? -value : value;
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
    // Most commands follow the one before them at once: two capitals at the input's place.
    const unsigned char* next = input_bytes.next;
    if (input_bytes.end - next >= 2 && is_capital(next[0]) && is_capital(next[1])) {
        hpgl_lexer.current_mnemonic[0] = static_cast<char>(next[0]);
        hpgl_lexer.current_mnemonic[1] = static_cast<char>(next[1]);
        hpgl_lexer.current_mnemonic[2] = 0;
        input_bytes.next = next + 2;
        return read_ok;
    }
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

namespace {

// Bytes the block must hold ahead of a token for lex_plain_number: the separators it passes,
// the longest token it takes, its terminator and the copy of its text all lie inside them.
constexpr std::ptrdiff_t plain_number_margin = 64;
constexpr int plain_separators = 4;
constexpr int plain_digits = 19;  // nineteen digits cannot wrap the 64-bit whole number
constexpr int not_plain = -2;

constexpr uint64_t decimal_scales[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The digits at p, eight at a time as one word, into whole (times ten for each digit, plus
// the digit) and their count, p left after them; it stops once there are more than
// nineteen, when the whole number no longer matters.
[[gnu::always_inline]] inline void take_digit_run(const unsigned char*& p, uint64_t& whole, int& count) {
    if constexpr (std::endian::native != std::endian::little) {
        for (auto digit = static_cast<unsigned>(*p - '0'); digit < 10 && count <= plain_digits;
             digit = static_cast<unsigned>(*++p - '0')) {
            whole = whole * 10u + digit;
            ++count;
        }
        return;
    }
    constexpr uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0u;
    constexpr uint64_t zeros = 0x3030303030303030u;
    for (;;) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // A byte is a digit when its high nibble is 3 both as it is and with 6 added. Carries
        // of the addition run only into the bytes after a byte that is not a digit.
        const uint64_t not_digits =
            ((word & high_nibbles) ^ zeros) | (((word + 0x0606060606060606u) & high_nibbles) ^ zeros);
        const int run = std::countr_zero(not_digits) >> 3;
        if (run == 0) return;
        // The run's digits moved to the top of the word, zeros before them, then summed in
        // pairs, fours and eights.
        uint64_t value = (word - zeros) << (64 - 8 * run);
        value = value * 10 + (value >> 8);
        value = ((value & 0x000000FF000000FFu) * 0x000F424000000064u +
                 ((value >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u) >> 32;
        whole = whole * decimal_scales[run] + static_cast<uint32_t>(value);
        count += run;
        p += run;
        if (run < 8 || count > plain_digits) return;
    }
}

struct PlainNumber {
    uint64_t digits;
    int decimals;
    bool negative;
    uint32_t integer;  // as token_integer

    // As token_real gives it: nineteen digits at most, so only the size of the whole number
    // can call for the text.
    [[gnu::always_inline]] double real() const {
        if (digits > (uint64_t{1} << 53)) return convert_real(hpgl_lexer.parameter_text);
        double value = static_cast<double>(digits);
        if (decimals != 0) value /= powers_of_ten[decimals];
        return negative ? -value : value;
    }
};

// What a number token leaves in the lexer, whichever way it was read.
[[gnu::always_inline]] inline void set_token(HpglLexerState& lexer, uint32_t integer, uint64_t digits, int decimals,
                                             int real_length, int points) {
    lexer.token_integer = integer;
    lexer.token_digits = digits;
    lexer.token_decimals = decimals;
    lexer.token_real_length = real_length;
    lexer.token_points = points;
}

// Most numbers in a drawing are plain: a sign, a few digits, perhaps one point, and a
// separator, a sign, a semicolon or a capital letter after them, all inside the block. This
// reads such a number straight from the block's bytes, with no test of the block's end per
// byte, and leaves the lexer's fields as lex_any_number leaves them. For any other token
// (more digits, a second point, a byte passed over inside it, the end of the input near) it
// returns not_plain with nothing changed, and lex_any_number reads it from its start.
[[gnu::always_inline]] inline int lex_plain_number(const unsigned char* next, PlainNumber& number) {
    const unsigned char* p = next;
    // Separators and line ends before the number are passed over as the general loop passes
    // them over.
    for (int skipped = 0; skipped < plain_separators; ++skipped) {
        const int c = *p;
        if (c != ' ' && c != ',' && c != '\n' && c != '\r') break;
        ++p;
    }
    const unsigned char* start = p;
    HpglLexerState& lexer = hpgl_lexer;
    // The end of a coordinate list: no token at all.
    if (*p == ';' || is_capital(*p)) {
        lexer.parameter_text[0] = 0;
        set_token(lexer, 0, 0, 0, 0, 0);
        input_bytes.next = *p == ';' ? p + 1 : p;
        return no_parameter;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint64_t digits = 0;
    int count_digits = 0;
    take_digit_run(p, digits, count_digits);
    uint32_t magnitude = static_cast<uint32_t>(digits);
    int decimals = 0;
    int points = 0;
    if (*p == '.') {
        points = 1;
        ++p;
        const int before_point = count_digits;
        take_digit_run(p, digits, count_digits);
        decimals = count_digits - before_point;
    }
    if (count_digits > plain_digits) return not_plain;
    const int count = static_cast<int>(p - start);
    const int c = *p;
    if (count == 0) return not_plain;
    if (c == ';' || c == ' ' || c == ',') {
        ++p;
    } else if (c != '+' && c != '-' && !is_capital(c)) {
        // a sign or a capital begins what follows; anything else is not plain
        return not_plain;
    }
    // The token's text lies whole in the block, so the copy is a fixed one.
    std::memcpy(lexer.parameter_text, start, 32);
    lexer.parameter_text[count] = 0;
    set_token(lexer, negative ? 0u - magnitude : magnitude, digits, decimals, count, points);
    input_bytes.next = p;
    number.digits = digits;
    number.decimals = decimals;
    number.negative = negative;
    number.integer = lexer.token_integer;
    return read_ok;
}

[[gnu::always_inline]] inline bool plain_number_possible() {
    return input_stream.stream != nullptr && input_bytes.end - input_bytes.next >= plain_number_margin;
}

// The token reader for every token, plain or not.
[[gnu::noinline]] int lex_any_number() {
    HpglLexerState& lexer = hpgl_lexer;
    char* text = lexer.parameter_text;
    if (input_stream.stream == nullptr) {
        text[0] = 0;
        return end_of_input;
    }
    // The input's place is kept here while the bytes are taken: stores into the text could
    // be stores into it, for all the compiler knows, and it would be fetched again for each.
    const unsigned char* next = input_bytes.next;
    const unsigned char* end = input_bytes.end;
    auto take = [&]() -> int {
        if (next != end) return *next++;
        input_bytes.next = next;
        int c = refill_input_bytes();
        next = input_bytes.next;
        end = input_bytes.end;
        return c;
    };
    // A report names the place of the byte after the offending one.
    auto syntax_error_at = [](const unsigned char* place) {
        input_bytes.next = place;
        return report_syntax_error();
    };
    int count = 0;
    // The digits as one whole number, wrapping at 64 bits: its low 32 bits are the integer
    // value wrapped as the plotters' hosts wrapped it, whatever its length.
    uint64_t digits = 0;
    int decimals = 0;       // digits taken after the point
    int fraction = 0;       // 1 after the point
    int points = 0;
    int real_end = -1;      // where a second point ends the real (from_chars stops there)
    uint64_t real_digits = 0;
    int real_decimals = 0;
    uint32_t magnitude = 0;  // the integer value, once a point ended it
    bool negative = false;
    auto finish = [&](int result) {
        text[count] = 0;
        if (points == 0) magnitude = static_cast<uint32_t>(digits);
        if (real_end < 0) {
            real_end = count;
            real_digits = digits;
            real_decimals = decimals;
        }
        set_token(lexer, negative ? 0u - magnitude : magnitude, real_digits, real_decimals, real_end, points);
        input_bytes.next = next;
        return result;
    };
    for (;;) {
        int c = take();
        auto digit = static_cast<unsigned>(c - '0');
        if (digit < 10) {
            do {
                if (count == token_limit) return finish(syntax_error_at(next));
                text[count++] = static_cast<char>(c);
                digits = digits * 10u + digit;
                decimals += fraction;
                c = take();
                digit = static_cast<unsigned>(c - '0');
            } while (digit < 10);
        }
        if (c == '.') {
            if (count == token_limit) return finish(syntax_error_at(next));
            if (points == 0) {
                magnitude = static_cast<uint32_t>(digits);
                fraction = 1;
            } else if (points == 1) {
                real_end = count;
                real_digits = digits;
                real_decimals = decimals;
            }
            ++points;
            text[count++] = '.';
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
                negative = c == '-';
                continue;
            }
            --next;  // the sign begins the next number
            return finish(read_ok);
        }
        if (is_capital(c)) {
            --next;  // the letter begins the next command
            return finish(count == 0 ? no_parameter : read_ok);
        }
        // Line ends, tabs and other bytes inside a parameter list are passed over.
    }
}

// The token reader put in place where the coordinates of a point are read: a call for each
// would cost about as much as the reading of its digits.
[[gnu::always_inline]] inline int lex_number_token() {
    if (plain_number_possible()) {
        PlainNumber number;
        int result = lex_plain_number(input_bytes.next, number);
        if (result != not_plain) return result;
    }
    return lex_any_number();
}

// read_real without the calls of the token reader and of the conversion.
[[gnu::always_inline]] inline int lex_real(double& out) {
    if (plain_number_possible()) {
        PlainNumber number;
        int result = lex_plain_number(input_bytes.next, number);
        if (result != not_plain) {
            if (result == read_ok) out = number.real();
            return result;
        }
    }
    int result = lex_any_number();
    if (result == read_ok) out = token_real();
    return result;
}

// read_long without the call of the token reader.
[[gnu::always_inline]] inline int lex_long(int32_t& out) {
    if (plain_number_possible()) {
        PlainNumber number;
        int result = lex_plain_number(input_bytes.next, number);
        if (result != not_plain) {
            if (result == read_ok) out = static_cast<int32_t>(number.integer);
            return result;
        }
    }
    int result = lex_any_number();
    if (result == read_ok) out = static_cast<int32_t>(hpgl_lexer.token_integer);
    return result;
}

}  // namespace

int read_number_token() { return lex_number_token(); }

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
    if (result == read_ok) out = token_real();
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
        int result = lex_long(x);
        if (result != read_ok) return result;
        result = lex_long(y);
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
    int result = lex_real(x);
    if (result != read_ok) return result;
    result = lex_real(y);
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
