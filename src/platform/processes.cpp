/*
 * Turns a program name into the path of an executable file and runs it, either as a child that is
 * waited for or in place of this process. Both ways use the same lookup first, so a name that
 * cannot be found ends in ENOENT before anything is started. A waited run hands back outcome, exit
 * code and error together, while the replacing run comes back just when it failed. Both give the
 * new program the default SIGPIPE handling.
 */
#include "platform/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_files.h"

extern char** environ;

namespace {

bool is_executable(const std::string& path) {
    // Directories usually carry the execute bit too, so access alone would accept them.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string search_path(const std::string& name) {
    if (name.empty()) return "";
    // A name with a slash is already a path and skips the PATH search.
    if (name.find('/') != std::string::npos) return is_executable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = directories.find(':', start);
        std::string directory = directories.substr(start, end == std::string::npos ? end : end - start);
        // An empty entry means the current directory: with PATH "/bin::/usr/bin" the second
        // candidate for "ls" is "./ls".
        if (directory.empty()) directory.push_back('.');
        std::string candidate = directory + "/" + name;
        if (is_executable(candidate)) return candidate;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

// "PDIFIN.EXE" is also looked for as "pdifin", so a wrapper can stand in for the DOS tool.
std::string host_program_name(const char* name) {
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The length must exceed 4, so a bare ".exe" keeps its name; "pdifin.exe" is cut from 10
    // characters to 6.
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0)
        lower.resize(lower.size() - 4);
    return lower;
}

}  // namespace

std::string find_program(const char* name) {
    if (!name) return "";
    std::string found = search_path(name);
    if (found.empty()) found = search_path(host_program_name(name));
    return found;
}

ProgramResult run_program(const char* const* argv, const char* output_name) {
    // The outcome starts as not_started, so most early returns set just the error.
    ProgramResult result;
    if (!argv || !argv[0]) {
        result.error = EINVAL;
        return result;
    }
    std::string program = find_program(argv[0]);
    if (program.empty()) {
        result.error = ENOENT;
        return result;
    }
    int output = -1;
    int input = -1;
    if (output_name) {
        // Opened here rather than in the child, so that a file that cannot be made is told
        // apart from a program that cannot be started.
        std::string output_path = host_path_for_create(output_name);
        output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (output < 0) {
            result.outcome = ProgramOutcome::output_not_opened;
            result.error = errno;
            return result;
        }
        input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
        // The copies made by dup2 stay open across exec, while the descriptors they came from
        // close there through O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    // This program ignores SIGPIPE; the programs it runs get the ordinary behaviour back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes,
                              const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (output >= 0) close(output);
    if (input >= 0) close(input);
    if (spawned != 0) {
        // posix_spawn returns its error number, so errno is not consulted here.
        result.error = spawned;
        return result;
    }
    int status = 0;
    // A handled signal can interrupt the wait with EINTR; the child still has to be collected, so
    // the wait is repeated.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error = errno;
            return result;
        }
    }
    result.outcome = ProgramOutcome::ended;
    // A child ended by signal 15 gives 128 + 15 = 143.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

int replace_program(const char* const* argv) {
    if (!argv || !argv[0]) {
        errno = EINVAL;
        return -1;
    }
    std::string program = find_program(argv[0]);
    if (program.empty()) {
        errno = ENOENT;
        return -1;
    }
    // An ignored signal stays ignored across exec, so the default must be set before execv. If
    // execv returns, the previous handling is put back, and errno is saved around that call.
    auto previous = std::signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), const_cast<char* const*>(argv));
    int error = errno;
    std::signal(SIGPIPE, previous);
    errno = error;
    return -1;
}

std::string own_program_path() {
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return "";
    // readlink adds no terminating null, so the string is built from the length.
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string environment_value(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}
