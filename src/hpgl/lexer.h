#pragma once
// Reading HP-GL byte by byte from the input stream: mnemonics, escape sequences and the
// parameters of a command, with coordinates converted to micrometres on the fly.
#include <cstdint>

#include "drawing/arithmetic.h"
#include "drawing/reader_support.h"
#include "files/point.h"

struct HpglCoordinateState {
    bool relative = false;  // coordinate mode
    bool scaling = false;
    Point p1;
    Point p2;
    double user_window[4] = {};   // x minimum, x maximum, y minimum, y maximum
    double user_factors[2] = {};  // user units per micrometre in x and y
    double user_position[2] = {};
};
extern HpglCoordinateState hpgl_coordinates;

struct HpglLexerState {
    char current_mnemonic[3] = {};
    char parameter_text[258] = {};
    // Syntax errors reported so far; a handler compares it to abandon a command whose
    // parameters were cut short by an error the user passed over.
    uint32_t syntax_errors = 0;
    // The token's sign and digits before any point, converted as they are read (wrapping
    // at 32 bits); read_int and read_long take their value from here.
    uint32_t token_integer = 0;
};
extern HpglLexerState hpgl_lexer;

int next_mnemonic();
int read_escape_sequence();
int read_device_parameters();
int read_number_token();
int read_int(int16_t& out);
int read_long(int32_t& out);
int read_real(double& out);
int read_long_pair(int32_t& x, int32_t& y);
int read_point(Point& plotter, Point& micrometres);
int read_length(int32_t& out);
int read_label_text(char* buffer, int limit);
// Reads the very next byte of the input (DT); end_of_input at the end.
int read_raw_byte(int& out);
int report_syntax_error();

int32_t round_to_long(double value);
// Plotter units of the input to micrometres: times the input unit, truncated.
int32_t plotter_to_micrometres(int32_t value);
