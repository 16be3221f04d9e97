#pragma once
// The real dravinox binary started in the background, for tests that act on a running program:
// send it a signal, wait for a line it shows, limit the size of the files it may write. Every
// wait has a time limit, so a program that hangs fails the test instead of stopping it.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

struct StartOptions {
    std::string input;           // written to standard input, which is then closed
    long file_size_limit = -1;   // RLIMIT_FSIZE in bytes for the program; -1 none
};

class StartedRun {
public:
    StartedRun(const std::vector<std::string>& arguments, const StartOptions& options = {}) {
        std::signal(SIGPIPE, SIG_IGN);
        std::vector<std::string> strings{DRAVINOX_BINARY};
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& s : strings) argv.push_back(s.data());
        argv.push_back(nullptr);
        int in_pipe[2];
        int out_pipe[2];
        if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            close(in_pipe[0]);
            close(in_pipe[1]);
            close(out_pipe[0]);
            close(out_pipe[1]);
            // As a shell starts it: the test's own ignoring of SIGPIPE is not handed on.
            std::signal(SIGPIPE, SIG_DFL);
            if (options.file_size_limit >= 0) {
                // A write past the limit fails with EFBIG instead of ending the program.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                             static_cast<rlim_t>(options.file_size_limit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in_pipe[0]);
        close(out_pipe[1]);
        out_ = out_pipe[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        if (!options.input.empty()) {
            ssize_t ignored = write(in_pipe[1], options.input.data(), options.input.size());
            (void)ignored;
        }
        close(in_pipe[1]);
    }
    ~StartedRun() {
        if (pid_ > 0 && status_ == -2) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    StartedRun(const StartedRun&) = delete;
    StartedRun& operator=(const StartedRun&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& out() const { return out_text_; }

    // Reads what the program shows until text is among it or the time is up.
    bool wait_for_text(const std::string& text, int milliseconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (out_text_.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (!read_some(static_cast<int>(left.count())) && ended_) return false;
        }
        return true;
    }

    // Waits for the program to end: its exit status, or -1 when it did not exit normally or
    // was still running when the time was up (then it is killed).
    int wait_for_end(int milliseconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            if (!read_some(10) && ended_) usleep(10000);
            int wait_status = 0;
            pid_t done = waitpid(pid_, &wait_status, WNOHANG);
            if (done == pid_) {
                while (read_some(0)) {
                }
                status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
                return status_;
            }
            if (std::chrono::steady_clock::now() >= end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                status_ = -1;
                return status_;
            }
        }
    }

    // No more of its output is read: what it writes from now on meets a closed pipe.
    void close_output() {
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

private:
    bool read_some(int milliseconds) {
        if (out_ < 0 || ended_) {
            ended_ = true;
            return false;
        }
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, milliseconds) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n == 0) ended_ = true;
        if (n <= 0) return false;
        out_text_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -2;  // -2 still running
    bool ended_ = false;  // its output has ended
    std::string out_text_;
};
