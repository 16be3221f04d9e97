// Whole CIL-5000 files from the real program, compared byte for byte with the files under
// tests/cil/expected/ (see the README there): HP-GL drawings converted as they lie in the input.
#include <gtest/gtest.h>

#include <string>

#include "config/configuration.h"
#include "support/expected_files.h"
#include "support/round_trip.h"

namespace {

struct Case {
    const char* file;
    int output_coordinates;  // 0 absolute, 1 incremental
    const char* hpgl;
};

const Case cases[] = {
    {"line.cil", 0, "IN;SP1;PU2000,2000;PD4000,2000;PU;SP0;"},
    // A quarter circle in chords of 30 degrees.
    {"arc.cil", 0, "IN;SP1;PU3500,2500;PD;AA2500,2500,90,30;PU;SP0;"},
    // The letter drawn by the stroke font.
    {"label.cil", 0, "IN;SP1;PU2000,2000;LBI\x03;SP0;"},
    {"two_pens.cil", 0, "IN;SP1;PU2000,2000;PD4000,2000;PU;SP2;PU2000,2500;PD4000,3000;PU;SP0;"},
    // Moves from the last position sent; the end of the file is absolute.
    {"incremental.cil", 1, "IN;SP1;PU2000,2000;PD4000,2000,4001,2999;PU;SP2;PU1999,1999;PD;PU;SP0;"},
};

TEST(CilExpectedOutput, FilesAsTheyAreWritten) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDirectory directory;
        write_file("DRAW.HP", c.hpgl);
        std::vector<std::string> arguments = {"DRAW.HP", "OUT", "-W", "A", "30", "30", "400", "280", "-O", "N"};
        round_trip::FormatSetup setup{format_hp75xx, format_cil5000, c.output_coordinates, 5};
        for (const std::string& a : round_trip::setup_files("H2C", setup)) arguments.push_back(a);
        RunResult run = run_dravinox(arguments);
        ASSERT_EQ(run.status, 0) << run.out;
        expect_matches_expected_file("cil", c.file, read_file("OUT.P00"));
    }
}

}  // namespace
