#pragma once
// Outputs compared byte for byte with the files kept in tests/<folder>/expected/. With
// DRAVINOX_UPDATE_EXPECTED set, each file is written from the output instead, for review with
// git diff before it is committed (tools/update_expected_outputs.sh does both steps).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

inline std::string expected_file_path(const std::string& folder, const std::string& name) {
    return std::string(DRAVINOX_SOURCE_DIR) + "/tests/" + folder + "/expected/" + name;
}

inline bool updating_expected_files() { return std::getenv("DRAVINOX_UPDATE_EXPECTED") != nullptr; }

inline void expect_matches_expected_file(const std::string& folder, const std::string& name,
                                         const std::string& output) {
    std::string path = expected_file_path(folder, name);
    if (updating_expected_files()) write_file(path, output);
    ASSERT_TRUE(file_exists(path)) << path;
    EXPECT_EQ(output, read_file(path)) << path;
}
