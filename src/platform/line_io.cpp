#include "platform/line_io.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/codepage866.h"
#include "platform/console.h"

LineStreams line_streams;
volatile int break_requested = 0;
volatile sig_atomic_t termination_requested = 0;
volatile int end_requested = 0;

namespace {

struct TerminalState {
    bool raw = false;           // standard input is in non-canonical mode for key polls
    bool saved = false;
    termios original{};
    std::string pending;        // bytes read from the terminal, not yet taken as keys
    bool ended = false;         // the terminal hung up
    int is_terminal = -1;       // whether standard input is a terminal; -1 not asked yet
    // Key polls: the clock is read every stride-th check, and the terminal polled when it
    // has moved on a tick since the last poll.
    uint32_t checks = 0;
    uint32_t stride = 1;
    uint32_t last_tick = 0;
    bool polled = false;
};
TerminalState terminal;

std::FILE* output_stream_of_lines() { return line_streams.output ? line_streams.output : stdout; }
std::FILE* input_stream_of_lines() { return line_streams.input ? line_streams.input : stdin; }

// Standard input stays what it was at start for the whole run: asked once, not at every
// progress check.
bool terminal_has_keys() {
    if (line_streams.input) return false;
    if (terminal.is_terminal < 0) terminal.is_terminal = isatty(STDIN_FILENO) == 1 ? 1 : 0;
    return terminal.is_terminal == 1;
}

// A poll of the terminal is a system call, and the progress check asks at every command of
// a drawing: the terminal is polled at most once a clock tick (about 55 ms), soon enough for an
// Esc. Checks that come fast read the clock only now and then: the stride doubles while the
// clock stands still between reads, and falls back to every check when a tick has passed.
bool key_poll_due() {
    if (!terminal.polled) {
        terminal.polled = true;
        terminal.last_tick = bios_ticks();
        return true;
    }
    if (++terminal.checks < terminal.stride) return false;
    terminal.checks = 0;
    uint32_t now = bios_ticks();
    if (now == terminal.last_tick) {
        if (terminal.stride < 64) terminal.stride *= 2;
        return false;
    }
    terminal.stride = 1;
    terminal.last_tick = now;
    return true;
}

void enter_key_mode() {
    if (terminal.raw) return;
    if (!terminal.saved) {
        if (tcgetattr(STDIN_FILENO, &terminal.original) != 0) return;
        terminal.saved = true;
        std::atexit(restore_terminal);
    }
    termios keys = terminal.original;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0) terminal.raw = true;
}

// Reads what the terminal has within wait_ms into the pending bytes; true if any came.
bool fill_pending(int wait_ms) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, wait_ms);
    if (ready <= 0) return false;
    if (!(fd.revents & POLLIN)) {
        if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) terminal.ended = true;
        return false;
    }
    char bytes[64];
    ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count == 0) terminal.ended = true;
    if (count <= 0) return false;
    terminal.pending.append(bytes, static_cast<std::size_t>(count));
    return true;
}

int take_byte() {
    auto byte = static_cast<unsigned char>(terminal.pending.front());
    terminal.pending.erase(0, 1);
    return byte;
}

// The key codes of the terminal's escape sequences, after ESC [ or ESC O.
struct KeySequence {
    const char* sequence;
    int code;
};
constexpr KeySequence key_sequences[] = {
    {"[A", key_up},       {"[B", key_down},       {"[C", key_right},      {"[D", key_left},
    {"[H", key_home},     {"[F", key_end},        {"OA", key_up},         {"OB", key_down},
    {"OC", key_right},    {"OD", key_left},       {"OH", key_home},       {"OF", key_end},
    {"[1~", key_home},    {"[7~", key_home},      {"[4~", key_end},       {"[8~", key_end},
    {"[2~", key_insert},  {"[3~", key_delete},    {"[5~", key_page_up},   {"[6~", key_page_down},
    {"[1;5C", key_ctrl_right}, {"[1;5D", key_ctrl_left}, {"[5C", key_ctrl_right},
    {"[5D", key_ctrl_left},
};

int escape_key() {
    // A lone Esc: nothing follows within a moment.
    if (terminal.pending.empty() && !fill_pending(50)) return key_escape;
    if (terminal.pending[0] != '[' && terminal.pending[0] != 'O') return key_escape;
    // The sequence ends with a letter or "~"; wait briefly for the rest of it.
    std::size_t end = 1;
    for (;;) {
        while (end < terminal.pending.size()) {
            char c = terminal.pending[end];
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '~') {
                std::string sequence = terminal.pending.substr(0, end + 1);
                terminal.pending.erase(0, end + 1);
                for (const KeySequence& key : key_sequences)
                    if (sequence == key.sequence) return key.code;
                return 0;  // a key we have no code for
            }
            ++end;
        }
        if (!fill_pending(50)) {
            terminal.pending.clear();
            return 0;
        }
    }
}

int decode_key() {
    int byte = take_byte();
    if (byte == 27) return escape_key();
    if (byte == 127) return key_backspace;
    if (byte == '\n') return key_enter;
    if (byte < 0x80) return byte;
    // A UTF-8 character: gather its continuation bytes, then its code page 866 byte.
    std::string sequence(1, static_cast<char>(byte));
    int extra = (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : 0;
    while (extra-- > 0) {
        if (terminal.pending.empty() && !fill_pending(50)) break;
        sequence += static_cast<char>(take_byte());
    }
    std::string converted = utf8_to_cp866(sequence.c_str());
    return converted.empty() ? 0 : static_cast<unsigned char>(converted[0]);
}

void on_interrupt(int) { break_requested = 1; }
void on_termination(int) { termination_requested = 1; }

}  // namespace

void plain_write(const char* text) {
    if (!text) return;
    std::string converted = cp866_to_utf8(text);
    std::fwrite(converted.data(), 1, converted.size(), output_stream_of_lines());
}

void plain_write_line(const char* text) {
    plain_write(text);
    std::fputc('\n', output_stream_of_lines());
}

void plain_flush() { std::fflush(output_stream_of_lines()); }

bool plain_read_line(char* buffer, std::size_t limit) {
    buffer[0] = '\0';
    bool was_raw = terminal.raw;
    if (was_raw) restore_terminal();  // the answer gets its ordinary line editing
    terminal.pending.clear();
    std::FILE* input = input_stream_of_lines();
    std::string line;
    bool got_any = false;
    for (;;) {
        int c = std::fgetc(input);
        if (c == EOF) {
            if (std::ferror(input) && errno == EINTR) {
                std::clearerr(input);
                if (termination_requested) break;
                continue;
            }
            break;
        }
        got_any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (was_raw) enter_key_mode();
    if (!got_any || termination_requested) return false;
    std::string converted = utf8_to_cp866(line.c_str());
    if (converted.size() > limit) converted.resize(limit);
    std::memcpy(buffer, converted.c_str(), converted.size() + 1);
    return true;
}

bool key_waiting() {
    if (screen_in_use()) return key_pressed();
    if (!terminal_has_keys()) return false;
    enter_key_mode();
    if (!terminal.pending.empty()) return true;
    return key_poll_due() && fill_pending(0);
}

int read_key_code() {
    if (screen_in_use()) return read_key();
    if (!terminal_has_keys()) return key_enter;
    enter_key_mode();
    for (;;) {
        while (terminal.pending.empty()) {
            if (terminal.ended || termination_requested) return key_escape;
            fill_pending(100);
        }
        int code = decode_key();
        if (code != 0) return code;
    }
}

void restore_terminal() {
    if (!terminal.raw) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.original);
    terminal.raw = false;
}

void install_break_handler() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    // Without SA_RESTART: a read that waits for an answer returns, so the end is not put off.
    struct sigaction ending;
    std::memset(&ending, 0, sizeof ending);
    ending.sa_handler = on_termination;
    sigemptyset(&ending.sa_mask);
    sigaction(SIGTERM, &ending, nullptr);
    sigaction(SIGHUP, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}
