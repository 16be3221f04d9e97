// The HP-GL reading operations on inputs held in memory: each case runs a script of reads and
// compares the trace of results and values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
        uint32_t errors = hpgl_lexer.syntax_errors;
        std::string value;
        int result = 0;
        switch (step) {
        case 'm':
            result = next_mnemonic();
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
        reset_hpgl_run_state();
        EXPECT_EQ(trace(c.input, c.script), c.expected) << c.name;
    }
}

}  // namespace

TEST_F(HpglLexer, MnemonicsAndParameterLists) {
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
    LineAnswers answers(many_yes);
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

TEST_F(HpglLexer, SyntaxErrorAnsweredNoStops) {
    LineAnswers answers("N\n");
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
    EXPECT_EQ(trace(std::string(258, 'x') + "\x03", "b"), "stop");
}

TEST_F(HpglLexer, RelativeAndScaledPoints) {
    plotter_position = Point{100, 100};
    hpgl_coordinates.relative = true;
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
    hpgl_coordinates.user_factors[0] = 100.0 / 248800;
    hpgl_coordinates.user_factors[1] = 100.0 / 248800;
    // The user-unit offset is cut to a whole unit before it is scaled.
    EXPECT_EQ(trace("50.7,50.7;", "p"), "ok 5000,5000=124400,124400");
    EXPECT_DOUBLE_EQ(hpgl_coordinates.user_position[0], 50.7);
    hpgl_coordinates.relative = true;
    EXPECT_EQ(trace("10,-10;", "p"), "ok 6000,4000=149280,99520");
    // Lengths scale with the x factor only.
    EXPECT_EQ(trace("10;", "n"), "ok 24880");
}

TEST_F(HpglLexer, HugeValuesNeverOverflow) {
    hpgl_coordinates.scaling = true;
    hpgl_coordinates.user_window[1] = 1;
    hpgl_coordinates.user_window[3] = 1;
    hpgl_coordinates.user_factors[0] = 1e-300;
    hpgl_coordinates.user_factors[1] = 1e-300;
    std::string huge(250, '9');
    std::string result = trace(huge + "," + huge + ";" + huge + ";", "pn");
    EXPECT_EQ(result.substr(0, 3), "ok ");
    EXPECT_NE(result.find("| ok"), std::string::npos);
    EXPECT_EQ(truncate_to_int32(1e300), -1);
    EXPECT_EQ(truncate_to_int32(std::nan("")), 0);
    EXPECT_EQ(round_to_long(2.5), 3);
    EXPECT_EQ(round_to_long(-2.5), -3);
    EXPECT_EQ(round_to_long(2.4999), 2);
}
