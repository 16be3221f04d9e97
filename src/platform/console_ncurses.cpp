// The terminal console: ncurses renders our cell model and delivers the keys. Wide characters
// are used when the wide ncurses library is linked; otherwise the glyphs fall back to ASCII and
// the line-drawing set.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/codepage866.h"
#include "platform/console_device.h"
#include "platform/line_io.h"

#pragma weak setcchar
#pragma weak wadd_wch
#pragma weak wget_wch

namespace {

// Colour numbers of the PC text screen, in curses colour numbers.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pairs a curses key number with the key code the program reads. The codes from 327 up lie above
// any byte value, so next_key can return them beside code page 866 characters without a clash.
struct KeyName {
    int curses_key;
    int code;
};
constexpr KeyName key_names[] = {
    {KEY_HOME, 327},  {KEY_UP, 328},    {KEY_PPAGE, 329}, {KEY_LEFT, 331},
    {KEY_RIGHT, 333}, {KEY_END, 335},   {KEY_DOWN, 336},  {KEY_NPAGE, 337},
    {KEY_IC, 338},    {KEY_DC, 339},    {KEY_BACKSPACE, 8}, {KEY_ENTER, 13},
    {KEY_SLEFT, 371}, {KEY_SRIGHT, 372},
};

// What a crash needs to give the terminal back without the library: the terminal modes from
// before the screen took it, and the bytes that leave the screen mode. Written once at start,
// read only by the signal handler.
struct CrashRestore {
    // Set last in start and cleared in finish after endwin, so the handler acts only while the
    // fields below are filled. The type is one that a signal handler may read at any moment.
    volatile sig_atomic_t screen_taken = 0;
    termios original{};
    bool original_saved = false;
    // Prepared in advance because looking up terminal capabilities is not allowed in a signal
    // handler; writing ready bytes is.
    char leave[256] = {};
    std::size_t leave_length = 0;
};
CrashRestore crash_restore;

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Runs on a crash, so it keeps to calls that are permitted in a signal handler: write, tcsetattr,
// signal and raise. No curses function may be added here, since the crash may have happened inside
// curses.
void restore_after_crash(int signal_number) {
    if (crash_restore.screen_taken) {
        ssize_t written = write(STDOUT_FILENO, crash_restore.leave, crash_restore.leave_length);
        (void)written;
        if (crash_restore.original_saved)
            tcsetattr(STDIN_FILENO, TCSANOW, &crash_restore.original);
    }
    // With the default action back, the raised signal ends the process in the usual way, so the
    // parent still sees the real cause of death. The signal is held back until this handler
    // returns.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// The program ends through its own exit, which gives the terminal back.
void on_end_signal(int) {
    // The handler only sets flags. Raising the break flag as well lets a read_key that is waiting
    // notice within about a tenth of a second, provided a break hook is installed.
    end_requested = 1;
    break_requested = 1;
}

// Adds one terminal capability to the crash bytes. It can run only after newterm, which loads the
// terminal description that tigetstr searches.
void append_capability(const char* name, const char* fallback) {
    char* text = tigetstr(const_cast<char*>(name));
    // tigetstr answers null for a capability the terminal lacks and -1 for a name that is not a
    // string capability; both lead to the fallback.
    const char* chosen = text != nullptr && text != reinterpret_cast<char*>(-1) ? text : fallback;
    std::size_t length = std::strlen(chosen);
    // A sequence that does not fit is left out whole, because half an escape sequence would garble
    // the terminal.
    if (crash_restore.leave_length + length >= sizeof crash_restore.leave) return;
    std::memcpy(crash_restore.leave + crash_restore.leave_length, chosen, length);
    crash_restore.leave_length += length;
}

void install_signal(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

// Renders the inherited cell model through curses. start must succeed before anything is drawn or
// read; until then present does nothing, key_waiting says no and read_key answers Esc, so callers
// need no check of their own.
class TerminalConsole : public Console {
public:
    void start() override;
    void finish() override;
    void present() override;
    bool key_waiting() override;
    int read_key() override;
    void bell() override;

private:
    int next_key(int delay_ms);  // 0 when no key came
    int attribute_of(uint8_t attribute);
    void measure();
    void show_size_needed();

    SCREEN* terminal = nullptr;
    bool wide = false;
    bool colours = false;
    // start may raise both counts to 16. Pair numbers are computed from them in start and again in
    // attribute_of, so the two formulas must stay the same.
    int foregrounds = 8;   // colour pairs: foregrounds x backgrounds
    int backgrounds = 8;
    bool too_small = false;
    int rows = 0;
    int columns = 0;
    // Holds at most one key: the one key_waiting took from curses to find out whether there was
    // any. read_key hands it out first.
    std::deque<int> pending;
};

void end_terminal_at_exit() { terminal_console().finish(); }

// Key sequences that a terminal description may lack (Ctrl+arrows under TERM=screen): read
// after an Esc, so that they never count as Esc and a key of their own.
struct EscapeSequence {
    const char* sequence;
    int code;
};
constexpr EscapeSequence escape_sequences[] = {
    {"[1;5C", 372}, {"[1;5D", 371}, {"[5C", 372}, {"[5D", 371}, {"O5C", 372}, {"O5D", 371},
    {"[A", 328},    {"[B", 336},    {"[C", 333},  {"[D", 331},  {"[H", 327},   {"[F", 335},
    {"OA", 328},    {"OB", 336},    {"OC", 333},  {"OD", 331},  {"OH", 327},   {"OF", 335},
    {"[1~", 327},   {"[2~", 338},   {"[3~", 339}, {"[4~", 335}, {"[5~", 329},  {"[6~", 337},
};

// After an Esc: the key code of a sequence that follows at once, 27 for a lone Esc, 0 for a
// sequence without a code of ours.
int escape_or_sequence() {
    // The rest of a real sequence arrives almost at once, while a person needs longer for the next
    // key, so 30 ms of silence means a lone Esc.
    wtimeout(stdscr, 30);
    int next = wgetch(stdscr);
    if (next == ERR) return 27;
    if (next != '[' && next != 'O') {
        // The key belongs to the next read, so it is put back and Esc is reported by itself.
        ungetch(next);
        return 27;
    }
    std::string sequence(1, static_cast<char>(next));
    // Collects up to a closing letter or "~", with 8 characters as the limit. Esc [ 1 ; 5 C gives
    // "[1;5C", which the table turns into 372. Unknown sequences are swallowed whole, so their
    // tail is not taken for typed text.
    while (sequence.size() < 8) {
        int c = wgetch(stdscr);
        if (c == ERR) return 0;
        sequence += static_cast<char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '~') break;
    }
    for (const EscapeSequence& known : escape_sequences)
        if (sequence == known.sequence) return known.code;
    return 0;
}

// The three functions are declared weak, so their addresses are null when the linked library lacks
// them. All three are required because drawing and reading both depend on the one answer.
bool wide_library() { return &setcchar != nullptr && &wadd_wch != nullptr && &wget_wch != nullptr; }

// Light colours are the dark ones plus 8 in curses too, but the order of the dark ones differs:
// colour 12 has base 4, which is COLOR_RED (1), and becomes 9.
short curses_colour_of(int colour) {
    short base = curses_colour[colour & 7];
    return colour >= 8 ? static_cast<short>(base + 8) : base;
}

void TerminalConsole::start() {
    if (started || !terminal_available()) return;  // no usable terminal: the screen stays unused
    std::setlocale(LC_CTYPE, "");
    // The modes must be saved before newterm and the calls below change them, or a crash would
    // restore the altered ones.
    crash_restore.original_saved = tcgetattr(STDIN_FILENO, &crash_restore.original) == 0;
    terminal = newterm(nullptr, stdout, stdin);
    // started stays false here, so the other methods keep treating the screen as unused.
    if (!terminal) return;
    set_term(terminal);
    wide = wide_library();
    cbreak();  // Ctrl-C stays a signal: the break flag
    noecho();
    // Keeps Enter as code 13 instead of letting it be turned into a newline.
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(50);
    colours = has_colors();
    if (colours) {
        start_color();
        // Light backgrounds (attribute bit 7, as the PC shows it with blinking off) need 16
        // backgrounds; with 8 colours the light ones show as bold.
        foregrounds = COLORS >= 16 ? 16 : 8;
        backgrounds = COLORS >= 16 && COLOR_PAIRS > 256 ? 16 : 8;
        // Pair 0 is not ours to define, so the product must stay below COLOR_PAIRS. With 64 pairs,
        // 16 x 8 = 128 does not fit, and 8 foregrounds are used.
        if (foregrounds * backgrounds >= COLOR_PAIRS) foregrounds = 8;
        for (int background = 0; background < backgrounds; ++background)
            for (int foreground = 0; foreground < foregrounds; ++foreground) {
                int pair = background * foregrounds + foreground + 1;
                // Even 8 x 8 needs number 64, one too many for a terminal with 64 pairs; that last
                // pair, white on white, is skipped, and attribute_of leaves it out as well.
                if (pair >= COLOR_PAIRS) continue;
                init_pair(static_cast<short>(pair), curses_colour_of(foreground),
                          curses_colour_of(background));
            }
    }
    crash_restore.leave_length = 0;
    append_capability("sgr0", "\033[0m");
    append_capability("cnorm", "\033[?25h");
    append_capability("rmcup", "\033[?1049l");
    append_capability("rmkx", "");
    // Set only once the leave bytes are complete and before the handlers go in, so a handler never
    // finds a half-filled record.
    crash_restore.screen_taken = 1;
    for (int signal_number : crash_signals) install_signal(signal_number, restore_after_crash, SA_RESETHAND);
    install_signal(SIGTERM, on_end_signal, SA_RESTART);
    install_signal(SIGHUP, on_end_signal, SA_RESTART);
    // start may run again after finish, but the exit function is registered once. It is harmless
    // when the screen is already closed, since finish then returns at once.
    static bool exit_registered = false;
    if (!exit_registered) {
        exit_registered = true;
        std::atexit(end_terminal_at_exit);
    }
    measure();
    started = true;
}

void TerminalConsole::finish() {
    if (!started) return;
    endwin();
    delscreen(terminal);
    terminal = nullptr;
    started = false;
    // Cleared after endwin, so a crash during the shutdown itself still restores the terminal.
    crash_restore.screen_taken = 0;
    for (int signal_number : crash_signals) std::signal(signal_number, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::fflush(stdout);
}

void TerminalConsole::measure() {
    getmaxyx(stdscr, rows, columns);
    too_small = rows < screen_height || columns < screen_width;
}

// A terminal too small for the screen gets plain sentences instead of a cut-up screen, each
// on its own line and folded between words where the terminal is narrower still.
void TerminalConsole::show_size_needed() {
    char sentences[3][96];
    std::snprintf(sentences[0], sizeof sentences[0], "DRAVINOX needs a terminal of at least %d x %d characters.",
                  screen_width, screen_height);
    std::snprintf(sentences[1], sizeof sentences[1], "This one has %d x %d.", columns, rows);
    std::snprintf(sentences[2], sizeof sentences[2], "Enlarge it, or press Ctrl-C twice to end.");
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    int row = 0;
    for (const char* sentence : sentences) {
        std::string line;
        std::string text = sentence;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(start, end - start);
            // Folds before a word that would pass the right edge. At 20 columns the first three
            // words take 16 characters, and " terminal" would make 25, so a new row begins. The
            // test for an empty line avoids a blank row before an overlong first word.
            if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
                mvwaddstr(stdscr, row++, 0, line.c_str());
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            start = end + 1;
        }
        mvwaddstr(stdscr, row++, 0, line.c_str());
    }
    curs_set(0);
    wrefresh(stdscr);
}

// Turns a PC attribute byte into curses attributes. With 16 foregrounds, 0x1F is background 1 and
// foreground 15, so pair 1 * 16 + 15 + 1 = 32. With 8, it is bold plus foreground 7, so pair 1 * 8
// + 7 + 1 = 16.
int TerminalConsole::attribute_of(uint8_t attribute) {
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x0F;
    int result = A_NORMAL;
    if (!colours) {
        // Without colours, any background other than black becomes reverse video, so highlighted
        // bars stay visible.
        if (background != 0) result |= A_REVERSE;
        if (foreground >= 8) result |= A_BOLD;
        return result;
    }
    if (background >= backgrounds) background -= 8;
    if (foreground >= foregrounds) {
        result |= A_BOLD;
        foreground -= 8;
    }
    int pair = background * foregrounds + foreground + 1;
    if (pair < COLOR_PAIRS) result |= COLOR_PAIR(pair);
    return result;
}

// What a cell shows without wide characters.
chtype narrow_glyph(uint8_t byte) {
    uint32_t code = cp866_screen_code_point(byte);
    if (code >= 0x20 && code < 0x7F) return code;
    // Double and mixed lines share the glyph of the matching single line, and partial blocks share
    // the full block, because the line-drawing set has no closer shape.
    switch (code) {
    case 0x2500: case 0x2550: return ACS_HLINE;
    case 0x2502: case 0x2551: return ACS_VLINE;
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return ACS_ULCORNER;
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return ACS_URCORNER;
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return ACS_LLCORNER;
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return ACS_LRCORNER;
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return ACS_LTEE;
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return ACS_RTEE;
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return ACS_TTEE;
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return ACS_BTEE;
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return ACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return ACS_CKBOARD;
    case 0x2588: case 0x2584: case 0x2580: case 0x258C: case 0x2590: case 0x25A0: return ACS_BLOCK;
    case 0x2191: case 0x25B2: return ACS_UARROW;
    case 0x2193: case 0x25BC: return ACS_DARROW;
    case 0x2192: case 0x25BA: return ACS_RARROW;
    case 0x2190: case 0x25C4: return ACS_LARROW;
    case 0x00B0: return ACS_DEGREE;
    case 0x00A0: return ' ';
    default: return '?';
    }
}

void TerminalConsole::present() {
    if (!started) return;
    if (too_small) {
        show_size_needed();
        return;
    }
    // Every cell is written on each call; curses compares with what the terminal shows, and
    // wrefresh sends only the differences.
    for (int row = 0; row < screen_height; ++row)
        for (int column = 0; column < screen_width; ++column) {
            const ScreenCell& cell = screen.cells[row][column];
            int attributes = attribute_of(cell.attribute);
            if (wide) {
                wchar_t glyph[2] = {static_cast<wchar_t>(cp866_screen_code_point(cell.character)), 0};
                cchar_t shown;
                // The wide call takes the colour pair as its own argument, so the colour bits are
                // masked out of the attributes.
                setcchar(&shown, glyph, static_cast<attr_t>(attributes & ~A_COLOR),
                         static_cast<short>(PAIR_NUMBER(attributes)), nullptr);
                mvwadd_wch(stdscr, row, column, &shown);
            } else {
                mvwaddch(stdscr, row, column, narrow_glyph(cell.character) | static_cast<chtype>(attributes));
            }
        }
    // Window and cursor are both 1-based while curses counts from 0, hence the 2: a window top of
    // 5 and cursor row of 3 give curses row 6.
    int cursor_row = screen.window_top + screen.cursor_row - 2;
    int cursor_column = screen.window_left + screen.cursor_column - 2;
    wmove(stdscr, cursor_row, cursor_column);
    curs_set(screen.cursor_visible ? 1 : 0);
    wrefresh(stdscr);
}

// Waits up to delay_ms for each key read and loops past input that has no code, so the total wait
// can be longer. A delay of 0 only polls.
int TerminalConsole::next_key(int delay_ms) {
    for (;;) {
        wtimeout(stdscr, delay_ms);
        int key;
        bool function_key;
        if (wide) {
            wint_t character = 0;
            int got = wget_wch(stdscr, &character);
            if (got == ERR) return 0;
            function_key = got == KEY_CODE_YES;
            key = static_cast<int>(character);
        } else {
            key = wgetch(stdscr);
            if (key == ERR) return 0;
            function_key = key >= KEY_MIN;
        }
        if (function_key) {
            if (key == KEY_RESIZE) {
                // The new size is measured first, because present uses it to choose between the
                // screen and the size notice. clearok forces a full repaint, as the resized
                // terminal may hold remains.
                measure();
                clearok(curscr, TRUE);
                present();
                continue;
            }
            if (too_small) continue;  // nothing can be seen to act on
            for (const KeyName& name : key_names)
                if (name.curses_key == key) return name.code;
            // Ctrl+arrow numbers are assigned by curses at run time, so they are recognised by
            // name and cannot stand in key_names.
            const char* name = keyname(key);
            if (name && std::strcmp(name, "kLFT5") == 0) return 371;
            if (name && std::strcmp(name, "kRIT5") == 0) return 372;
            continue;  // a key without a code of ours
        }
        if (too_small) continue;
        if (key == 27) {
            int code = escape_or_sequence();
            if (code != 0) return code;
            continue;
        }
        if (key == '\n') return 13;
        if (key == 127) return 8;
        if (key < 0x80) return key;
        if (!wide) {
            // Narrow input delivers UTF-8 bytes one by one.
            std::string sequence(1, static_cast<char>(key));
            // The lead byte tells how many bytes follow: 0xD0 means one, 0xE2 means two. The bytes
            // D0 96 make one Cyrillic letter, returned as 0x86.
            int extra = (key & 0xE0) == 0xC0 ? 1 : (key & 0xF0) == 0xE0 ? 2 : 0;
            wtimeout(stdscr, 50);
            while (extra-- > 0) {
                int next = wgetch(stdscr);
                if (next == ERR) break;
                sequence += static_cast<char>(next);
            }
            std::string converted = utf8_to_cp866(sequence.c_str());
            // "?" stands for a character the code page cannot hold, so it is dropped. A typed
            // question mark has already been returned above as plain ASCII.
            if (!converted.empty() && converted[0] != '?') return static_cast<uint8_t>(converted[0]);
            continue;
        }
        uint8_t byte = cp866_from_code_point(static_cast<uint32_t>(key));
        if (byte != 0) return byte;
    }
}

bool TerminalConsole::key_waiting() {
    if (!started) return false;
    if (!pending.empty()) return true;
    int key = next_key(0);
    if (key == 0) return false;
    pending.push_back(key);
    return true;
}

int TerminalConsole::read_key() {
    if (!started) return 27;
    if (!pending.empty()) {
        int key = pending.front();
        pending.pop_front();
        return key;
    }
    // Short waits, so that a break raised meanwhile is seen.
    for (;;) {
        int key = next_key(100);
        if (key != 0) return key;
        // A key that arrived wins over the break. Without a hook the wait goes on, since nobody
        // would handle the 0.
        if (break_requested && break_hook_installed()) return 0;
    }
}

void TerminalConsole::bell() {
    if (started) ::beep();
}

}  // namespace

Console& terminal_console() {
    // Built on first use. start registers the exit function after this construction, so at exit
    // finish runs before the object is destroyed.
    static TerminalConsole console;
    return console;
}
