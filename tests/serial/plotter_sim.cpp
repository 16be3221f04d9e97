// A simulated plotter for the tests: it makes a pty, names its far end in a file, records every
// byte the program sends, answers the hard-clip query, and on request stops reading for a
// while (the line fills and the program has to wait) or goes away (closes its end).
//
//   plotter_sim --link FILE --record FILE [--reply TEXT] [--stall-after N --stall-ms MS]
//               [--close-after N]
//
// --reply is the line sent for each "OH;" (default 0,0,10365,7962 and CR; "\r" in TEXT stands
// for CR). SIGTERM ends it after it has read what is still on the line.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t ending = 0;
void on_terminate(int) { ending = 1; }

struct Options {
    std::string link;
    std::string record;
    std::string reply = "0,0,10365,7962\r";
    long stall_after = -1;
    int stall_ms = 0;
    long close_after = -1;
};

std::string unescaped(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'r') {
            out += '\r';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--link") options.link = value;
        else if (name == "--record") options.record = value;
        else if (name == "--reply") options.reply = unescaped(value);
        else if (name == "--stall-after") options.stall_after = std::atol(value);
        else if (name == "--stall-ms") options.stall_ms = std::atoi(value);
        else if (name == "--close-after") options.close_after = std::atol(value);
        else return false;
    }
    return !options.link.empty() && !options.record.empty();
}

bool write_all(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                usleep(1000);
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: plotter_sim --link FILE --record FILE [options]\n");
        return 2;
    }
    std::signal(SIGTERM, on_terminate);
    std::signal(SIGPIPE, SIG_IGN);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 3;
    std::string far_end = ptsname(master);
    // Our own hold on the far end keeps the line up between the program's opens, and raw mode
    // from the start keeps the reply from being echoed back.
    int far = open(far_end.c_str(), O_RDWR | O_NOCTTY);
    if (far < 0) return 3;
    termios raw{};
    tcgetattr(far, &raw);
    cfmakeraw(&raw);
    tcsetattr(far, TCSANOW, &raw);
    fcntl(master, F_SETFL, O_NONBLOCK);

    int record = open(options.record.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (record < 0) return 4;
    std::string temporary = options.link + ".new";
    FILE* link = std::fopen(temporary.c_str(), "w");
    if (!link) return 4;
    std::fputs(far_end.c_str(), link);
    std::fclose(link);
    std::rename(temporary.c_str(), options.link.c_str());

    long received = 0;
    std::string tail;  // the last bytes, to find "OH;" across reads
    bool stalled = false;
    for (;;) {
        if (ending) {
            // Whatever is still on the line belongs to the record.
            char buffer[4096];
            for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
                if (write(record, buffer, static_cast<std::size_t>(n)) != n) return 5;
            break;
        }
        if (!stalled && options.stall_after >= 0 && received >= options.stall_after) {
            stalled = true;
            usleep(static_cast<useconds_t>(options.stall_ms) * 1000);
        }
        pollfd entry{master, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0) continue;
        char buffer[4096];
        // Reads stop exactly where the plotter is to stall or go away.
        std::size_t room = sizeof buffer;
        for (long limit : {stalled ? -1L : options.stall_after, options.close_after}) {
            long remaining = limit - received;
            if (limit >= 0 && remaining > 0 && remaining < static_cast<long>(room)) room = static_cast<std::size_t>(remaining);
        }
        ssize_t n = read(master, buffer, room);
        if (n <= 0) continue;
        if (write(record, buffer, static_cast<std::size_t>(n)) != n) return 5;
        received += n;
        tail.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t at; (at = tail.find("OH;")) != std::string::npos;) {
            tail.erase(0, at + 3);
            if (!write_all(master, options.reply)) return 6;
        }
        if (tail.size() > 2) tail.erase(0, tail.size() - 2);
        if (options.close_after >= 0 && received >= options.close_after) {
            // The plotter goes away: both ends close, the program's side hangs up.
            close(far);
            close(master);
            close(record);
            return 0;
        }
    }
    close(far);
    close(master);
    close(record);
    return 0;
}
