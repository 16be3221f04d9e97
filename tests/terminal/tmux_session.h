#pragma once
// The real program in a real terminal: tmux gives it a pseudo-terminal (80 x 25 unless told
// otherwise) and the keys are typed into it, so the terminal's line editing, key polling and
// screen drawing all take part. Every wait has a deadline, so nothing hangs when the program
// does not answer; without tmux the tests skip.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Runs a command from an argument vector and returns its standard output; status -1 when it
// could not be started.
inline std::string run_command(const std::vector<std::string>& arguments, int* status = nullptr) {
    std::vector<std::string> strings = arguments;
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    int out_pipe[2];
    // Close-on-exec, so that the tmux server started by the first command never holds the pipe.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        if (status) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    } else if (status) {
        *status = -1;
    }
    close(out_pipe[0]);
    return text;
}

inline bool tmux_installed() {
    int status = -1;
    run_command({"tmux", "-V"}, &status);
    return status == 0;
}

// A shell command line word in single quotes.
inline std::string quoted(const std::string& word) {
    std::string text = "'";
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

class TmuxSession {
public:
    // Runs the program with the arguments in directory; after it ends the pane's shell
    // reports its exit status and whether the terminal is back in its ordinary line mode.
    // terminal: a TERM for the program other than tmux's own.
    TmuxSession(const std::string& directory, const std::vector<std::string>& arguments, int columns = 80,
                int rows = 25, const std::string& terminal = "")
        : socket_("dravinox-test-" + std::to_string(getpid()) + "-" + std::to_string(next_session()++)) {
        std::string command = "env LANG=C.UTF-8 ";
        if (!terminal.empty()) command += "TERM=" + quoted(terminal) + " ";
        command += quoted(DRAVINOX_BINARY);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command +=
            "; echo \"EXIT=$?\"; if stty -a | grep -q -- -icanon; then echo TTY=raw; else echo TTY=sane; fi;"
            " sleep 120";
        int status = -1;
        run_command({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns),
                     "-y", std::to_string(rows), "-c", directory, "-s", "run", command},
                    &status);
        started_ = status == 0;
    }
    ~TmuxSession() { run_command({"tmux", "-L", socket_, "kill-server"}); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }
    std::string screen() { return run_command({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "run"}); }
    // tmux key names: "Enter", "Escape", "Up", "C-c", or plain text.
    void press(const std::string& key) { run_command({"tmux", "-L", socket_, "send-keys", "-t", "run", key}); }
    void press(std::initializer_list<const char*> keys) {
        for (const char* key : keys) press(std::string(key));
    }
    void type(const std::string& keys) {
        run_command({"tmux", "-L", socket_, "send-keys", "-t", "run", keys, "Enter"});
    }
    void resize(int columns, int rows) {
        run_command({"tmux", "-L", socket_, "resize-window", "-t", "run", "-x", std::to_string(columns), "-y",
                     std::to_string(rows)});
    }
    bool wait_for(const std::string& text, int seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Whether the pane shows the terminal's alternate screen (the one a screen program uses).
    bool alternate_screen() {
        return run_command({"tmux", "-L", socket_, "display", "-p", "-t", "run", "#{alternate_on}"}).find('1') !=
               std::string::npos;
    }
    // The process id of the program: the child of the pane's shell; 0 when it is not running.
    pid_t program_pid() {
        std::string shell = run_command({"tmux", "-L", socket_, "display", "-p", "-t", "run", "#{pane_pid}"});
        long shell_pid = std::atol(shell.c_str());
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // pid (name) state ppid ...: the name may hold blanks, so read after its ")".
            std::size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            long parent = 0;
            char state = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
            if (parent == shell_pid && line.find("(dravinox)") != std::string::npos)
                return static_cast<pid_t>(std::atol(line.c_str()));
        }
        return 0;
    }

private:
    static int& next_session() {
        static int count = 0;
        return count;
    }
    std::string socket_;
    bool started_ = false;
};
