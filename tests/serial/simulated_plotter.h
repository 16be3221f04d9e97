#pragma once
// The simulated plotter (tests/serial/plotter_sim.cpp) started on a pty in the current
// directory; DRAVINOX_COM1 names its far end while it runs, so COM1 is that plotter.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

class SimulatedPlotter {
public:
    explicit SimulatedPlotter(const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments{DRAVINOX_PLOTTER_SIM, "--link", "PLOTTER.LNK", "--record", "PLOTTER.REC"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        for (int tries = 0; pid_ > 0 && tries < 500 && !file_exists("PLOTTER.LNK"); ++tries) usleep(10000);
        device_ = read_file("PLOTTER.LNK");
        setenv("DRAVINOX_COM1", device_.c_str(), 1);
    }
    ~SimulatedPlotter() { stop(); }
    SimulatedPlotter(const SimulatedPlotter&) = delete;
    SimulatedPlotter& operator=(const SimulatedPlotter&) = delete;

    bool running() const { return pid_ > 0 && !device_.empty(); }
    const std::string& device() const { return device_; }

    // Ends the plotter after it has read what is still on the line; every byte it received.
    std::string stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
            unsetenv("DRAVINOX_COM1");
        }
        return read_file("PLOTTER.REC");
    }

private:
    pid_t pid_ = -1;
    std::string device_;
};
