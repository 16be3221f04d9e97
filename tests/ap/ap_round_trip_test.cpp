// HP-GL to AP-7252A and back with the real program: the same strokes within one step.
#include <gtest/gtest.h>

#include "support/round_trip.h"

namespace {

using namespace round_trip;

constexpr double ap_step = 50;  // micrometres, full step

TEST(ApRoundTrip, HpglToApAndBackKeepsTheDrawing) {
    TempDirectory directory;
    write_file("DRAW.HP", round_trip_hpgl());
    std::vector<std::string> to_ap = {"DRAW.HP", "OUT", "-W", "A", "0", "0", "200", "150", "-O", "N"};
    for (const std::string& a : setup_files("H2A", {2, 3, 1, 3})) to_ap.push_back(a);
    RunResult first = run_dravinox(to_ap);
    ASSERT_EQ(first.status, 0) << first.out;
    std::string ap = read_file("OUT.P00");
    ASSERT_FALSE(ap.empty());

    // As in the input file: the AP stream draws the drawing where it was, to a step.
    std::vector<Shape> shapes = round_trip_shapes();
    std::vector<Stroke> ap_drawn = ap_strokes(ap);
    expect_strokes_match(ap_drawn, shapes, ap_step, StrokePoint{});

    std::vector<std::string> back = {"OUT.P00", "BACK", "-O", "N"};
    for (const std::string& a : setup_files("A2H", {3, 2, 0, 2})) back.push_back(a);
    RunResult second = run_dravinox(back);
    ASSERT_EQ(second.status, 0) << second.out;
    std::vector<Stroke> strokes = hpgl_strokes_in_micrometres(read_file("BACK.HPN"));
    // Centred on the sheet this time: compare where they lie. Back in HP-GL every vertex of
    // the AP stream is there to a step, and the drawing is there to a step and an HP unit.
    std::vector<Shape> ap_shapes = as_shapes(ap_drawn);
    expect_strokes_match(strokes, ap_shapes, ap_step, alignment(strokes, ap_shapes));
    expect_strokes_match(strokes, shapes, ap_step + hp_unit, alignment(strokes, shapes));
}

TEST(ApRoundTrip, HalfStepsAndLargeBlocks) {
    TempDirectory directory;
    write_file("DRAW.HP", round_trip_hpgl());
    std::vector<std::string> to_ap = {"DRAW.HP", "OUT", "-W", "A", "0", "0", "200", "150", "-O", "N"};
    for (const std::string& a : setup_files("H2A", {2, 4, 0, 4})) to_ap.push_back(a);
    RunResult first = run_dravinox(to_ap);
    ASSERT_EQ(first.status, 0) << first.out;
    std::string ap = read_file("OUT.P00");
    // Absolute coordinates leave out the incremental word; half steps are 25 um.
    ASSERT_GE(ap.size(), 4u);
    EXPECT_EQ(ap.substr(0, 4), std::string("\x2A\x16\x2A\x21", 4));
    expect_strokes_match(ap_strokes(ap), round_trip_shapes(), 25, StrokePoint{});
}

TEST(ApRoundTrip, HostileStreamsEndWithAnAnswerNotACrash) {
    TempDirectory directory;
    std::vector<std::string> setup = setup_files("A2H", {3, 2, 0, 2});
    // Fixed pseudo-random bytes: commands, moves and words of every kind, and an odd end.
    std::string bytes;
    uint32_t state = 12345;
    for (int i = 0; i < 4001; ++i) {
        state = state * 1103515245u + 12345u;
        uint8_t byte = static_cast<uint8_t>(state >> 16);
        if (i % 4 == 0 && (state & 0x10000)) byte = 0x2A;
        bytes.push_back(static_cast<char>(byte));
    }
    write_file("NOISE.AP", bytes);
    std::vector<std::string> arguments = {"NOISE.AP", "BACK", "-O", "N"};
    arguments.insert(arguments.end(), setup.begin(), setup.end());
    std::string yes;
    for (int i = 0; i < 3000; ++i) yes += "Y\n";
    RunResult run = run_dravinox(arguments, yes);
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("Unsupported comand"), std::string::npos);
    // Answered no at the first question, the run stops and says so with status 1.
    RunResult refused = run_dravinox(arguments, "N\n");
    EXPECT_EQ(refused.status, 1) << refused.out.substr(0, 2000);
}

}  // namespace
