// The HP-GL reading operations on inputs held in memory: each case runs a script of reads and
// compares the trace of results and values.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/line_answers.h"
#include "support/memory_input.h"
#include "support/run_globals.h"

namespace {

const char* result_name(int result) {
    switch (result) {
    case read_ok: return "ok";
    case no_parameter: return "np";
    case end_of_input: return "eoi";
    case read_stop: return "stop";
    default: return "?";
    }
}

// Script letters: m next_mnemonic, i read_int, l read_long, r read_real, q read_long_pair,
// p read_point into the current point, n read_length, b read_label_text (limit 257).
// Each step appends "result value" and a "!" when it asked a syntax-error question.
std::string trace(const std::string& input, const std::string& script) {
    MemoryInput memory(input);
    std::string out;
    for (char step : script) {
        // The count before the step; a difference afterwards means that this step asked a
        // question, whatever result it returned.
        uint32_t errors = hpgl_lexer.syntax_errors;
        std::string value;
        int result = 0;
        switch (step) {
        case 'm':
            result = next_mnemonic();
            // May be empty: after a syntax error answered with yes the call can return read_ok
            // without a mnemonic, and the trace then shows a bare ok.
            if (result == read_ok) value = hpgl_lexer.current_mnemonic;
            break;
        case 'i': {
            int16_t v = 0;
            result = read_int(v);
            if (result == read_ok) value = std::to_string(v);
            break;
        }
        case 'l': {
            int32_t v = 0;
            result = read_long(v);
            if (result == read_ok) value = std::to_string(v);
            break;
        }
        case 'r': {
            double v = 0;
            result = read_real(v);
            if (result == read_ok) value = std::to_string(v);
            break;
        }
        case 'q': {
            int32_t x = 0, y = 0;
            result = read_long_pair(x, y);
            if (result == read_ok) value = std::to_string(x) + "," + std::to_string(y);
            break;
        }
        case 'p': {
            // The position lives in globals and not in the trace, so a later relative point, even
            // in another trace call, starts from this one.
            result = read_point(plotter_position, emission.current_point);
            if (result == read_ok)
                value = std::to_string(plotter_position.x) + "," + std::to_string(plotter_position.y) + "=" +
                        std::to_string(emission.current_point.x) + "," + std::to_string(emission.current_point.y);
            break;
        }
        case 'n': {
            int32_t v = 0;
            result = read_length(v);
            if (result == read_ok) value = std::to_string(v);
            break;
        }
        case 'b': {
            result = read_label_text(hpgl_lexer.parameter_text, 257);
            if (result == read_ok) value = std::to_string(std::string(hpgl_lexer.parameter_text).size());
            break;
        }
        }
        if (!out.empty()) out += " | ";
        out += result_name(result);
        if (!value.empty()) out += " " + value;
        if (hpgl_lexer.syntax_errors != errors) out += " !";
    }
    return out;
}

class HpglLexer : public ::testing::Test {
protected:
    void SetUp() override { reset_hpgl_run_state(); }
};

struct LexerCase {
    const char* name;
    std::string input;
    const char* script;
    const char* expected;
};

void run_cases(const LexerCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const LexerCase& c = cases[i];
        // Every case starts from the reset state; scaling, relative mode or a position left by one
        // case would change the points of the next.
        reset_hpgl_run_state();
        EXPECT_EQ(trace(c.input, c.script), c.expected) << c.name;
    }
}

}  // namespace

TEST_F(HpglLexer, MnemonicsAndParameterLists) {
    // A plotter unit is 24.88 micrometres and the product is cut toward zero, so 100 gives 2488
    // and -10 gives -248, not -249. Integers wrap instead of stopping at their limit: 70000 -
    // 65536 = 4464 and 40000 - 65536 = -25536 for read_int, and 2^32 + 1 becomes 1 for read_long.
    // A lone x returns np without a question, and the next mnemonic is still found.
    const LexerCase cases[] = {
        {"a capital letter ends the list", "PA100,200PD", "mpm", "ok PA | ok 100,200=2488,4976 | ok PD"},
        {"spaces around separators", "PA 100 , 200 ;", "mp", "ok PA | ok 100,200=2488,4976"},
        {"signs split numbers", "PA-10-20;", "mp", "ok PA | ok -10,-20=-248,-497"},
        {"a plus sign", "+7;", "l", "ok 7"},
        {"a lone x ends the list quietly", "PA100;PU", "mpm", "ok PA | np | ok PU"},
        {"line ends inside a number", "1\r\n00;", "l", "ok 100"},
        {"tab and small letters inside a list are passed over", "1\t2x;", "l", "ok 12"},
        {"parameters of passed-over commands", "VS10,2;SP1;", "mm", "ok VS | ok SP"},
        {"separators between the letters", "P,A 5;", "m", "ok PA"},
        {"a semicolon alone", ";", "l", "np"},
        {"end of file inside a number", "12", "l", "eoi"},
        {"Ctrl-Z ends the input", "\x1aPA", "m", "eoi"},
        {"Ctrl-Z inside a number", "12\x1a", "l", "eoi"},
        {"integer conversion stops at the point", "12.7;", "l", "ok 12"},
        {"a lone minus sign", "-;", "l", "ok 0"},
        {"read_int keeps the low 16 bits", "70000;", "i", "ok 4464"},
        {"read_int wraps negative", "40000;", "i", "ok -25536"},
        {"read_long wraps at 32 bits", "4294967297;", "l", "ok 1"},
        {"reals", "-.5,2.25,1.2.3;", "rrr", "ok -0.500000 | ok 2.250000 | ok 1.200000"},
        {"a pair", "3,4;", "q", "ok 3,4"},
        {"no pair", ";", "q", "np"},
        {"length in micrometres", "100;", "n", "ok 2488"},
        {"a label up to its terminator", "AB;C\x03PU", "bm", "ok 4 | ok PU"},
        {"control bytes and Ctrl-Z belong to the label", "\x1a\x01\x03", "b", "ok 2"},
        {"end of file inside a label", "ABC", "b", "eoi"},
    };
    run_cases(cases, std::size(cases));
}

TEST_F(HpglLexer, EscapeSequencesBetweenCommands) {
    // No trace here has an exclamation mark: these sequences pass silently, and one cut off by the
    // end of the input counts as end of input, not as a syntax error.
    const LexerCase cases[] = {
        {"ESC . ( is passed over", "\x1b.(PA", "m", "ok PA"},
        // Plotter on and off, as gnuplot begins its files.
        {"ESC . Y is passed over", "\x1b.Y\nIN", "m", "ok IN"},
        {"ESC . Z is passed over", "\x1b.ZPU", "m", "ok PU"},
        {"device parameters up to the colon", "\x1b.I81;;17:PA", "m", "ok PA"},
        {"device parameters cut by the end", "\x1b.I81;", "m", "eoi"},
        {"escape cut by the end", "\x1b.", "m", "eoi"},
    };
    run_cases(cases, std::size(cases));
}

TEST_F(HpglLexer, SyntaxErrorsAskAndResumeAfterTheOffendingByte) {
    std::string many_yes;
    for (int i = 0; i < 20; ++i) many_yes += "Y\n";
    // Each question takes one line from here, and a Y lets the reading go on. The object has to
    // exist before the first case asks.
    LineAnswers answers(many_yes);
    // Where an ok stands without a mnemonic, next_mnemonic came back after the error and the next
    // call resumes behind the bad byte; P1A loses both the P and the 1, so only the A is left.
    // After a bad escape the same call goes on to PD. The 258 ones make (10^258 - 1) / 9, which is
    // -954437177 in 32 bits because 10^258 is a multiple of 2^32; one digit more or less would
    // give the same value.
    const LexerCase cases[] = {
        {"a small letter", "pPA", "mm", "ok ! | ok PA"},
        {"a tab between commands", "\tPU", "mm", "ok ! | ok PU"},
        {"a digit after one letter", "P1A", "mm", "ok ! | eoi"},
        {"ESC . X", "\x1b.XPD", "m", "ok PD !"},
        {"ESC without a point", "\x1bQPD", "m", "ok PD !"},
        {"an odd parameter count in a pair", "100;PU", "q", "ok 0,0 !"},
        {"a 258-digit number", std::string(258, '1') + ";", "ll", "ok -954437177 ! | np"},
        // the colon left behind is a lexical error of its own
        {"device parameters of 258 characters", "\x1b.@" + std::string(258, '1') + ":PA", "mm", "ok ! | ok PA"},
    };
    run_cases(cases, std::size(cases));
}

TEST_F(HpglLexer, SyntaxErrorsNameThePlaceAfterTheOffendingByte) {
    LineAnswers answers("Y\nY\n");
    // The place counts from the start of the input: 2 + 258 = 260 = 0x104, just before the
    // semicolon.
    EXPECT_EQ(trace("PA" + std::string(258, '1') + ";", "ml"), "ok PA | ok -954437177 !");
    // 70000 spaces and the tilde make 70001 = 0x11171, a place that no longer fits in 16 bits.
    EXPECT_EQ(trace(std::string(70000, ' ') + "~", "m"), "ok !");
    std::string shown = answers.output();
    EXPECT_NE(shown.find("(fpos=0x104) PA"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(fpos=0x11171) "), std::string::npos) << shown;
}

TEST_F(HpglLexer, SyntaxErrorAnsweredNoStops) {
    LineAnswers answers("N\n");
    // A no ends the run: the step returns read_stop and PU is not read.
    EXPECT_EQ(trace("PA~PU", "mm"), "ok PA | stop !");
}

TEST_F(HpglLexer, LongestTokenAndLabel) {
    // 257 digits fit the parameter text; 257 label characters fit LB.
    std::string digits(257, '0');
    digits.back() = '9';
    EXPECT_EQ(trace(digits + ";", "l"), "ok 9");
    EXPECT_EQ(trace(std::string(257, 'x') + "\x03", "b"), "ok 257");
}

TEST_F(HpglLexer, OverlongLabelStopsTheRun) {
    // No exclamation mark: unlike an overlong number, an overlong label asks no question and ends
    // in read_stop at once.
    EXPECT_EQ(trace(std::string(258, 'x') + "\x03", "b"), "stop");
}

TEST_F(HpglLexer, RelativeAndScaledPoints) {
    plotter_position = Point{100, 100};
    hpgl_coordinates.relative = true;
    // The step is added in plotter units, 100 + 10 and 100 - 20, and the sums are converted
    // afterwards: 110 x 24.88 = 2736.8 and 80 x 24.88 = 1990.4, both cut.
    EXPECT_EQ(trace("10,-20;", "p"), "ok 110,80=2736,1990");

    // SC 0,100,0,100 over P1 = (0, 0), P2 = (10000, 10000) plotter units.
    reset_hpgl_run_state();
    hpgl_coordinates.scaling = true;
    hpgl_coordinates.p1 = Point{0, 0};
    hpgl_coordinates.p2 = Point{248800, 248800};
    hpgl_coordinates.user_window[0] = 0;
    hpgl_coordinates.user_window[1] = 100;
    hpgl_coordinates.user_window[2] = 0;
    hpgl_coordinates.user_window[3] = 100;
    // The factor is user units per micrometre, so a user value is divided by it: 50 / (100 /
    // 248800) = 124400 micrometres, or 5000 plotter units.
    hpgl_coordinates.user_factors[0] = 100.0 / 248800;
    hpgl_coordinates.user_factors[1] = 100.0 / 248800;
    // The user-unit offset is cut to a whole unit before it is scaled.
    EXPECT_EQ(trace("50.7,50.7;", "p"), "ok 5000,5000=124400,124400");
    EXPECT_DOUBLE_EQ(hpgl_coordinates.user_position[0], 50.7);
    // From 50.7 the steps lead to 60.7 and 40.7 in user units, cut to 60 and 40: 60 x 2488 =
    // 149280 and 40 x 2488 = 99520.
    hpgl_coordinates.relative = true;
    EXPECT_EQ(trace("10,-10;", "p"), "ok 6000,4000=149280,99520");
    // Lengths scale with the x factor only.
    EXPECT_EQ(trace("10;", "n"), "ok 24880");
}

TEST_F(HpglLexer, HugeValuesNeverOverflow) {
    hpgl_coordinates.scaling = true;
    hpgl_coordinates.user_window[1] = 1;
    hpgl_coordinates.user_window[3] = 1;
    // Dividing a 250-digit number by 1e-300 goes beyond the largest double, about 1.8e308. A plain
    // cast of such a value to an integer is undefined in C++, so the conversion needs a rule of
    // its own. Only the read results are checked here, not the coordinates.
    hpgl_coordinates.user_factors[0] = 1e-300;
    hpgl_coordinates.user_factors[1] = 1e-300;
    std::string huge(250, '9');
    std::string result = trace(huge + "," + huge + ";" + huge + ";", "pn");
    EXPECT_EQ(result.substr(0, 3), "ok ");
    EXPECT_NE(result.find("| ok"), std::string::npos);
    // The fixed answers for values that no 32-bit integer can hold: -1 for this huge one, 0 for
    // NaN.
    EXPECT_EQ(truncate_to_int32(1e300), -1);
    EXPECT_EQ(truncate_to_int32(std::nan("")), 0);
    EXPECT_EQ(round_to_long(2.5), 3);
    EXPECT_EQ(round_to_long(-2.5), -3);
    EXPECT_EQ(round_to_long(2.4999), 2);
}

namespace {

// The conversions as the lexer made them from a token's text: a real by std::from_chars of
// the text after its sign, an integer from the digits before any point, wrapping at 32 bits.
double real_of_text(const std::string& token) {
    const char* text = token.c_str();
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value, std::chars_format::fixed);
    return negative ? -value : value;
}

// Unsigned arithmetic makes the wrap well defined: -2147483649 has the magnitude 2147483649, and 0
// minus that is 2147483647 modulo 2^32.
int32_t long_of_text(const std::string& token) {
    uint32_t magnitude = 0;
    std::size_t at = token[0] == '+' || token[0] == '-' ? 1 : 0;
    for (; at < token.size() && token[at] != '.'; ++at) magnitude = magnitude * 10u + static_cast<uint32_t>(token[at] - '0');
    return static_cast<int32_t>(token[0] == '-' ? 0u - magnitude : magnitude);
}

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal.
uint64_t bits_of(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

TEST_F(HpglLexer, NumbersConvertAsTheirTextSays) {
    // Limits picked by hand: 9007199254740993 is 2^53 + 1, halfway between two doubles, and
    // 18446744073709551616 is 2^64, one more than 64 bits hold. 10^22 is the largest power of ten
    // that a double holds exactly, so 10^22 and 10^23 lie on either side of that limit.
    std::vector<std::string> tokens = {
        "0", "-0", "+0", ".", "-.", "+", "-", "0.", ".0", "1..5", "1.2.3", "00000000000000000000000001",
        "9007199254740992", "9007199254740993", "9007199254740992.5", "4503599627370495.5",
        "0.1", "0.2", "0.3", "123456789012345678901234", "1.00000000000000000000001",
        "0.0000000000000000000001", "0.00000000000000000000001", "999999999999999999.9",
        "1000000000000000000", "10000000000000000000", "18446744073709551615", "18446744073709551616",
        "2147483647", "2147483648", "4294967295", "4294967296", "-2147483649", "3.14159265358979323846",
        "1" + std::string(22, '0'), "1" + std::string(23, '0'), "0." + std::string(22, '0') + "1",
        "5" + std::string(250, '0') + ".5",
    };
    std::mt19937_64 random(1525);
    // A plain remainder and not a standard distribution: the C++ standard fixes the engine's
    // sequence but not a distribution's, so with this seed the same tokens come up with every
    // library.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    for (int i = 0; i < 200000; ++i) {
        std::string token;
        int pick = below(3);
        if (pick == 1) token += '-';
        if (pick == 2 && below(4) == 0) token += '+';
        int length = below(4) == 0 ? 1 + below(40) : 1 + below(12);
        int point = below(3) == 0 ? -1 : below(length + 1);
        int second = below(20) == 0 ? below(length + 1) : -1;
        // Runs one past the last digit so that a point can also end the token, as in "12."; a
        // point drawn at 0 comes before the first digit.
        for (int d = 0; d <= length; ++d) {
            if (d == point || d == second) token += '.';
            if (d < length) token += static_cast<char>('0' + (d == 0 && below(5) == 0 ? 0 : below(10)));
        }
        tokens.push_back(token);
    }
    // Bytes inside a parameter list that are passed over (line ends, small letters, bytes
    // above 127), put between the characters of some tokens: the number reads on past them.
    const std::string passed_over = "\n\r\t:/az\x7f\x80\xf9\xfa\xff";
    std::string input;
    for (const std::string& token : tokens) {
        std::string spelled = token;
        if (below(8) == 0) {
            std::size_t at = 1 + static_cast<std::size_t>(below(static_cast<int>(token.size())));
            spelled.insert(std::min(at, spelled.size()), 1, passed_over[static_cast<std::size_t>(below(static_cast<int>(passed_over.size())))]);
        }
        input += spelled + (below(4) == 0 ? ";" : ",");
    }
    {
        // The scope ends this input before the second pass opens the same text from its start.
        MemoryInput memory(input);
        for (const std::string& token : tokens) {
            double value = -1;
            // ASSERT and not EXPECT, because one token misread could shift all the later ones and
            // bury the first failure.
            ASSERT_EQ(read_real(value), read_ok) << token;
            ASSERT_EQ(bits_of(value), bits_of(real_of_text(token))) << token;
        }
    }
    MemoryInput memory(input);
    for (const std::string& token : tokens) {
        int32_t value = -1;
        ASSERT_EQ(read_long(value), read_ok) << token;
        ASSERT_EQ(value, long_of_text(token)) << token;
    }
}

namespace {

// What a token leaves behind: the read result and every field of the lexer, the text and
// the place in the input after it.
struct TokenFields {
    int result;
    uint32_t integer;
    uint64_t digits;
    int decimals;
    int real_length;
    int points;
    std::string text;
    long place;
    uint32_t errors;

    bool operator==(const TokenFields&) const = default;
};

TokenFields token_fields_of(const std::string& input) {
    // The mnemonic before the token brings the input's first block in.
    MemoryInput memory("PA" + input);
    EXPECT_EQ(next_mnemonic(), read_ok);
    // Nothing of an earlier token's text may stand in for this one's.
    std::memset(hpgl_lexer.parameter_text, '#', sizeof hpgl_lexer.parameter_text);
    int result = read_number_token();
    const HpglLexerState& lexer = hpgl_lexer;
    return TokenFields{result,
                       lexer.token_integer,
                       lexer.token_digits,
                       lexer.token_decimals,
                       lexer.token_real_length,
                       lexer.token_points,
                       lexer.parameter_text,
                       static_cast<long>(input_bytes.next - input_bytes.block),
                       lexer.syntax_errors};
}

std::string point_of(const std::string& input, bool scaled) {
    reset_hpgl_run_state();
    // Uneven factors, with P1 and the window's origin off zero, bring the division and the cuts of
    // scaled points into play; the rest of the scaling state stays as reset.
    if (scaled) {
        hpgl_coordinates.scaling = true;
        hpgl_coordinates.p1 = Point{-3000, 200};
        hpgl_coordinates.user_window[0] = -7.5;
        hpgl_coordinates.user_window[2] = 3;
        hpgl_coordinates.user_factors[0] = 0.0123;
        hpgl_coordinates.user_factors[1] = 3.7;
    }
    MemoryInput memory("PA" + input);
    EXPECT_EQ(next_mnemonic(), read_ok);
    std::string out;
    // The second read shows whether the first left the input at the right place; its result goes
    // into the string even when there is no second point.
    for (int i = 0; i < 2; ++i) {
        int result = read_point(plotter_position, emission.current_point);
        out += std::to_string(result) + " " + std::to_string(plotter_position.x) + "," +
               std::to_string(plotter_position.y) + "=" + std::to_string(emission.current_point.x) + "," +
               std::to_string(emission.current_point.y) + " at " +
               std::to_string(input_bytes.next - input_bytes.block) + "; ";
    }
    return out;
}

}  // namespace

// A number with plenty of the input after it in the block is read straight from the block;
// near the block's end each byte is taken on its own. Both roads must leave the same fields:
// a token just before the end of a short input takes the second, the same token with more
// input after it the first.
TEST_F(HpglLexer, NumbersReadTheSameWhereverTheyLieInTheBlock) {
    std::mt19937_64 random(2026);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    const std::string before = " ,\n\r";
    // The neighbours of the digits, and bytes that carry when six is added to them.
    const std::string after[] = {" ", ",", ";", "+", "-", "P", "\x1a", "\n", ".", "x", "\t", "", "  ", ",,",
                                 "/", ":", "\xfa", "\xff", "@", "Z"};
    // Every tail ends in a semicolon, so the padding lengthens the input without adding to the
    // token.
    const std::string padding(96, ';');
    for (int i = 0; i < 60000; ++i) {
        std::string token;
        for (int n = below(7); n > 0; --n) token += before[static_cast<std::size_t>(below(4))];
        if (below(3) == 0) token += below(2) == 0 ? '-' : '+';
        // Up to 24 digits: past nineteen a token is read byte by byte, and the integer wraps.
        int length = below(5) == 0 ? below(25) : below(9);
        int point = below(3) == 0 ? below(length + 1) : -1;
        for (int d = 0; d <= length; ++d) {
            if (d == point) token += '.';
            if (d < length) token += static_cast<char>('0' + below(10));
        }
        std::string ending = after[static_cast<std::size_t>(below(static_cast<int>(std::size(after))))];
        // The 7 joins the number when the ending is a byte passed over inside a number, so 12, a
        // line end and 7 read as 127; the P of PU stops it.
        std::string tail = ending + (below(2) == 0 ? "7;" : "PU;");
        // The first input ends within the margin of the block's end, the second does not.
        std::string near_end = token + tail;
        ASSERT_LT(near_end.size(), 58u);
        EXPECT_EQ(token_fields_of(near_end + padding), token_fields_of(near_end)) << token << tail;
    }
}

TEST_F(HpglLexer, PointsReadTheSameWhereverTheyLieInTheBlock) {
    std::mt19937_64 random(1977);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    auto number = [&]() {
        std::string text = below(3) == 0 ? "-" : "";
        int length = below(6) == 0 ? 1 + below(21) : 1 + below(6);
        int point = below(2) == 0 ? below(length + 1) : -1;
        for (int d = 0; d <= length; ++d) {
            if (d == point) text += '.';
            if (d < length) text += static_cast<char>('0' + below(10));
        }
        return text;
    };
    const std::string separators[] = {",", " ", ", ", "-", "\n,", ";"};
    const std::string padding(96, ';');
    for (int i = 0; i < 20000; ++i) {
        std::string first = number();
        std::string separator = separators[static_cast<std::size_t>(below(static_cast<int>(std::size(separators))))];
        std::string second = number();
        // Here the separator is itself the sign of the second number, as in 12-34; the number's
        // own minus is dropped so that two do not meet.
        if (separator == "-") second = second[0] == '-' ? second.substr(1) : second;
        std::string near_end = first + separator + second + (below(2) == 0 ? ";PU;" : "PD");
        // The longest case is 23 + 2 + 23 + 4 = 52 characters: a number has at most a sign, 21
        // digits and a point.
        ASSERT_LT(near_end.size(), 58u);
        for (bool scaled : {false, true})
            EXPECT_EQ(point_of(near_end + padding, scaled), point_of(near_end, scaled)) << near_end << " " << scaled;
    }
}
