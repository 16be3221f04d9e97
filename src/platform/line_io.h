#pragma once
// Standard output and input when no screen is in use: texts are code page 866 bytes and are
// written as UTF-8; answers read from standard input come back as code page 866.
#include <csignal>
#include <cstddef>
#include <cstdio>

// Where plain lines go and answers come from; null means standard output / standard input.
// Tests point them at files.
struct LineStreams {
    std::FILE* input = nullptr;
    std::FILE* output = nullptr;
};
extern LineStreams line_streams;

void plain_write(const char* text);       // no newline added
void plain_write_line(const char* text);  // text and a newline
void plain_flush();
// Reads one line and keeps at most limit characters of it (the rest of the line is dropped);
// buffer holds limit + 1 bytes. Returns false at the end of input.
bool plain_read_line(char* buffer, std::size_t limit);

// Key polling for line mode and the progress check: while the screen is in use the console
// has the keys; otherwise only a terminal on standard input has keys, so piped answers are
// never eaten by a poll.
bool key_waiting();
int read_key_code();  // character code, or 256 + scan code; without a terminal: Enter
// Puts the terminal back in its ordinary line mode (also done at exit).
void restore_terminal();

// Ctrl-C sets this flag; the question is asked at the next key poll or progress check.
extern volatile int break_requested;
// Without the screen, SIGTERM and SIGHUP set this one: the run ends as a break answered no. A
// question waiting for its answer is given up (its read is interrupted).
extern volatile sig_atomic_t termination_requested;
// While the screen is in use, SIGTERM and SIGHUP set both flags: the break is then taken as
// answered "no", so the program ends through its own exit and gives the terminal back.
extern volatile int end_requested;
// Ctrl-C, SIGTERM and SIGHUP set their flags; SIGPIPE is ignored, so that a closed standard
// output (dravinox ... | head) only drops what cannot be written.
void install_break_handler();
