// Whole AP streams from the real program, compared byte for byte with the files under
// tests/ap/expected/ (see the README there): HP-GL drawings converted as they lie in the input.
#include <gtest/gtest.h>

#include <string>

#include "config/configuration.h"
#include "support/ap_stream.h"
#include "support/expected_files.h"
#include "support/round_trip.h"

namespace {

struct Case {
    const char* file;
    int output_format;
    int output_units;  // 3 full step, 4 half step
    const char* hpgl;
};

const Case cases[] = {
    {"line.ap", format_ap7252a, 3, "IN;SP1;PU2000,2000;PD4000,2000;PU;SP0;"},
    // A quarter circle in chords of 30 degrees.
    {"arc.ap", format_ap7252a, 3, "IN;SP1;PU3500,2500;PD;AA2500,2500,90,30;PU;SP0;"},
    // The letter drawn by the stroke font.
    {"label.ap", format_ap7252a, 3, "IN;SP1;PU2000,2000;LBI\x03;SP0;"},
    {"two_pens.ap", format_ap7252a, 3, "IN;SP1;PU2000,2000;PD4000,2000;PU;SP2;PU2000,2500;PD4000,3000;PU;SP0;"},
    {"half_steps.ap", format_ap7251, 4, "IN;SP1;PU2000,2000;PD4000,2000,4001,2999;PU;SP0;"},
};

TEST(ApExpectedOutput, StreamsAsTheyAreWritten) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDirectory directory;
        write_file("DRAW.HP", c.hpgl);
        std::vector<std::string> arguments = {"DRAW.HP", "OUT", "-W", "A", "30", "30", "400", "280", "-O", "N"};
        round_trip::FormatSetup setup{format_hp75xx, c.output_format, 1, c.output_units};
        for (const std::string& a : round_trip::setup_files("H2A", setup)) arguments.push_back(a);
        RunResult run = run_dravinox(arguments);
        ASSERT_EQ(run.status, 0) << run.out;
        std::string stream = read_file("OUT.P00");
        // The items first, readable in a failure; then every byte.
        if (!updating_expected_files()) {
            EXPECT_EQ(ap_text(stream), ap_text(read_file(expected_file_path("ap", c.file))));
        }
        expect_matches_expected_file("ap", c.file, stream);
    }
}

}  // namespace
