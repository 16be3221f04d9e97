#pragma once
// What the plot-language readers share: the read results their handlers pass on, the bytes
// of the input stream, decimal numbers converted as the plotters' hosts converted them, and
// the question asked about a command a reader does not carry out.
#include <cstdint>
#include <cstdio>

#include "files/file_services.h"

// Read results, passed on unchanged by the command handlers.
constexpr int read_ok = 1;
constexpr int no_parameter = 59;
constexpr int end_of_input = -1;
constexpr int read_stop = 0;

// Ctrl-Z ends the input wherever it stands: what follows it is not plot data.
constexpr int ctrl_z = 26;

// The input is read byte by byte from the stream's own buffer; EOF at its end or when no
// input is open. One byte of push-back, and it goes with the stream when the next pen file
// is opened.
inline int next_input_byte() {
    std::FILE* stream = input_stream.stream;
    if (stream == nullptr) return EOF;
    return getc_unlocked(stream);
}

inline void put_back_input_byte(int c) {
    if (c != EOF && input_stream.stream != nullptr) ungetc(c, input_stream.stream);
}

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The sign and digits of a decimal number, converted as they are read: wrapping at 32 bits,
// as on the plotters' hosts. A 16-bit parameter is the low half of the value.
struct DecimalDigits {
    uint32_t magnitude = 0;
    bool negative = false;

    void add(int digit) { magnitude = magnitude * 10u + static_cast<uint32_t>(digit - '0'); }
    uint32_t value() const { return negative ? 0u - magnitude : magnitude; }
};

inline int16_t low_16_bits(uint32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// Languages without line types draw everything solid.
void use_solid_lines();

// Asks whether to pass over a command the reader does not carry out (named by its mnemonic,
// at the input position): 1 go on, 0 stop. A mnemonic is asked about once in a reading; its
// later occurrences are passed over as warnings and counted.
int report_unsupported_command(const char* mnemonic);
// A new reading asks about every mnemonic afresh.
void forget_unsupported_commands();
// One warning for each mnemonic passed over without asking, with how many times; then forgets.
void report_passed_over_commands();
