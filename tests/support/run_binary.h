#pragma once
// Runs the real dravinox binary in the current directory with an argument vector, feeding
// standard input and collecting standard output (raw bytes) and the exit status.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

extern char** environ;

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
};

inline RunResult run_dravinox(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::signal(SIGPIPE, SIG_IGN);  // the program may end before it reads all its input
    std::vector<std::string> argv_strings{DRAVINOX_BINARY};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in_pipe[2], out_pipe[2];
    RunResult result;
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (spawned != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return result;
    }
    // Feed the input and read the output together, so neither side can block the other.
    std::size_t written = 0;
    if (input.empty()) close(in_pipe[1]);
    bool input_open = !input.empty();
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {input_open ? in_pipe[1] : -1, POLLOUT, 0}};
        if (poll(fds, 2, 30000) <= 0) break;
        if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
            ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 || written == input.size()) {
                close(in_pipe[1]);
                input_open = false;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (input_open) close(in_pipe[1]);
    close(out_pipe[0]);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    return result;
}
