#pragma once
// Standard output and input when no screen is in use: texts are code page 866 bytes and are
// written as UTF-8; answers read from standard input come back as code page 866.
#include <cstddef>

void plain_write(const char* text);       // no newline added
void plain_write_line(const char* text);  // text and a newline
void plain_flush();
// Reads one line of at most limit characters; returns false at the end of input.
bool plain_read_line(char* buffer, std::size_t limit);

// Key polling for line mode and the progress check: only a terminal on standard input has keys.
bool key_waiting();
int read_key_code();  // character code, or 256 + scan code

// Ctrl-C sets this flag; the question is asked at the next key poll or progress check.
extern volatile int break_requested;
void install_break_handler();
