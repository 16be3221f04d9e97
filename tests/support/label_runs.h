#pragma once
// Black-box runs of HP-GL with labels, HP 75xx in and out: labels written back as LB (text
// vectorizing NO) or drawn as strokes by the stroke font (YES).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

// English, Disk, Absolute (or Incremental), no optimization (the output keeps the order of the
// input), record length 0 (one line), metric A4.
inline std::string label_configuration(bool vectorizing, bool incremental = false) {
    ConfigurationFile file;
    file.output_coordinates = incremental ? 1 : 0;
    file.text_vectorizing = vectorizing ? 0 : 1;
    file.record_length = 0;
    file.paper_size = 0;
    return file.text();
}

// Converts the HP-GL text in the current directory and returns the output file, or "" when
// the run failed.
inline std::string convert_labels(const std::string& input, bool vectorizing,
                                  const std::vector<std::string>& options = {}, bool incremental = false) {
    write_file("DRAVINOX.CFG", label_configuration(vectorizing, incremental));
    write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
    write_file("IN.HPG", input);
    std::vector<std::string> arguments = {"IN.HPG", "OUT.PLT", "-O", "N"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    RunResult result = run_dravinox(arguments, "Y\nY\nY\nY\nY\nY\n");
    EXPECT_EQ(result.status, 0) << result.out;
    return result.status == 0 ? read_file("OUT.PLT") : "";
}
