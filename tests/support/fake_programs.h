#pragma once
// Stand-ins for outside programs: small shell scripts in a directory put in front of the PATH
// for the test's lifetime. Each one notes its name and every argument, one per line in
// brackets, in CALLS.TXT of the current directory, then does what the test asked.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

class FakePrograms {
public:
    // directory: an absolute path, made if needed.
    explicit FakePrograms(const std::filesystem::path& directory) : directory_(directory) {
        std::filesystem::create_directories(directory_);
        const char* path = std::getenv("PATH");
        had_path_ = path != nullptr;
        previous_path_ = path ? path : "";
        std::string joined = directory_.string() + (had_path_ ? ":" + previous_path_ : "");
        setenv("PATH", joined.c_str(), 1);
    }
    ~FakePrograms() {
        if (had_path_) setenv("PATH", previous_path_.c_str(), 1);
        else unsetenv("PATH");
    }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // A program that notes its call and then runs the given shell lines (its arguments are
    // "$1" ...). The name is the file name as it lies on the PATH.
    void add(const std::string& name, const std::string& lines) const {
        std::filesystem::path file = directory_ / name;
        write_file(file.string(), "#!/bin/sh\n"
                                  "{ printf '%s\\n' \"${0##*/}\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } "
                                  ">> CALLS.TXT\n" +
                                      lines + "\n");
        chmod(file.c_str(), 0755);
    }
    // An import program: messages on both outputs, the schematic written or not, a log.
    void add_import(const std::string& name, bool writes_schematic, int exit_code) const {
        add(name, std::string("cp \"$1\" IMPORTED.PDIF\n"
                              "echo import messages\n"
                              "echo on standard error >&2\n"
                              "echo log > PDIFIN.LOG\n") +
                      (writes_schematic ? "echo schematic > \"$2\"\n" : "") + "exit " + std::to_string(exit_code));
    }
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    std::string previous_path_;
    bool had_path_ = false;
};
