// Conversions of the real program straight to the simulated plotter on a pty, compared with
// the same conversions to disk.
#include <gtest/gtest.h>

#include <string>

#include "serial/simulated_plotter.h"
#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

// What the program asks an HP 74xx plotter on A paper before anything else.
const std::string hard_clip_query = "\x1b.@1024;3:;IN;PS4;OH;";

// HP 74xx in and out on US A paper, labels as LB, COM1 at 9600 baud, even parity, two stop
// bits, eight data bits. device 0 Plotter, 1 Disk; separate 0 one file per pen, 1 one file.
std::string plotter_configuration(int device, int record_length, int separate = 1) {
    return "DXCFG_V1 0 0 " + std::to_string(device) + " 1 1 " + std::to_string(separate) + " 0 2 0 0 1 " +
           std::to_string(record_length) +
           " 0 1 3 2 1 1 1 0 1 0\r\n"
           "SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n";
}

// Three pens, a label, a circle, an arc and a dashed line, inside the area of the plotter.
const char* const drawing =
    "IN;SP1;PA1000,1000;PD;PA9000,1000,9000,7000,1000,7000,1000,1000;PU;"
    "SP2;PA5000,4000;CI1500;PA2000,2000;PD;AA2000,3000,90;PU;LT2,4;PA1200,6500;PD;PA8800,6500;PU;LT;"
    "SP3;PA1500,5000;LBDRAVINOX\x03;PA0,0;";

// Many short strokes: a plot of some hundred kilobytes, more than the line holds.
std::string large_drawing() {
    std::string text = "IN;SP1;";
    for (int i = 0; i < 6000; ++i) {
        int x = 500 + (i * 37) % 9000;
        int y = 500 + (i * 53) % 7000;
        text += "PA" + std::to_string(x) + "," + std::to_string(y) + ";PD;PA" + std::to_string(x + 300) + "," +
                std::to_string(y + 200) + ";PU;";
        if (i == 3000) text += "SP2;";
    }
    return text + "PA0,0;";
}

class PlotterRun : public ::testing::Test {
protected:
    void SetUp() override { write_file("DRAVINOX.PEN", identity_pen_table(1, 1, 6)); }

    // The same conversion to disk, without records: what the plotter must receive.
    std::string disk_output(const std::string& input, int separate = 1) {
        write_file("DRAVINOX.CFG", plotter_configuration(1, 0, separate));
        RunResult disk = run_dravinox({input, "DISK"}, "Y\n");
        EXPECT_EQ(disk.status, 0) << disk.out;
        if (separate == 1) return read_file("DISK.HPN");
        return read_file("DISK.P01") + read_file("DISK.P02") + read_file("DISK.P03");
    }

    static bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    TempDirectory directory;
};

TEST_F(PlotterRun, PlotterGetsExactlyTheBytesOfTheDiskFileAfterTheQuery) {
    write_file("DRAW.HP", drawing);
    std::string expected = disk_output("DRAW.HP");
    SimulatedPlotter plotter;
    ASSERT_TRUE(plotter.running());
    write_file("DRAVINOX.CFG", plotter_configuration(0, 80));
    RunResult run = run_dravinox({"DRAW.HP"}, "");
    std::string received = plotter.stop();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(received, hard_clip_query + expected);
    EXPECT_TRUE(contains(run.out, "Writing data...\n")) << run.out;
    std::string done = "Sending to COM1: " + std::to_string(expected.size()) + " of " + std::to_string(expected.size()) +
                       " bytes (100%)\n";
    EXPECT_TRUE(contains(run.out, done)) << run.out;
    // The report ends with the bytes sent and the time taken; the progress rows stay out of it.
    std::string report = read_file("DRAVINOX.REP");
    EXPECT_TRUE(contains(report, "File Out  :    COM1 ")) << report;
    EXPECT_TRUE(contains(report, "COM1: " + std::to_string(expected.size()) + " bytes sent in 0:0")) << report;
    EXPECT_FALSE(contains(report, "Sending to COM1")) << report;
    EXPECT_FALSE(file_exists("PLOT0001.PLT"));
}

// One file per pen: the operator is asked to put each pen in, and each pen's plot goes as its
// own file would.
TEST_F(PlotterRun, OneFilePerPenAsksForEachPen) {
    write_file("DRAW.HP", drawing);
    std::string expected = disk_output("DRAW.HP", 0);
    SimulatedPlotter plotter;
    ASSERT_TRUE(plotter.running());
    write_file("DRAVINOX.CFG", plotter_configuration(0, 0, 0));
    RunResult run = run_dravinox({"DRAW.HP"}, "Y\nY\nY\n");
    std::string received = plotter.stop();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(received, hard_clip_query + expected);
    std::size_t first = run.out.find("Begin for tool 1 : (Y/N)");
    std::size_t second = run.out.find("Begin for tool 2 : (Y/N)");
    std::size_t third = run.out.find("Begin for tool 3 : (Y/N)");
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(third, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Writing data...", third), std::string::npos) << run.out;
}

TEST_F(PlotterRun, OperatorDecliningAPenStopsTheRun) {
    write_file("DRAW.HP", drawing);
    SimulatedPlotter plotter;
    write_file("DRAVINOX.CFG", plotter_configuration(0, 0, 0));
    RunResult run = run_dravinox({"DRAW.HP"}, "Y\nN\n");
    std::string received = plotter.stop();
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_FALSE(contains(run.out, "Begin for tool 3")) << run.out;
    EXPECT_FALSE(contains(run.out, "plot stopped")) << run.out;
    EXPECT_FALSE(file_exists("PLOT0001.PLT"));
    EXPECT_EQ(received.find("SP2;"), std::string::npos);
}

// A plotter that stops reading for a while (its buffer full, the line with it) is waited for:
// the plot goes on where it stopped, every byte as it was.
TEST_F(PlotterRun, PlotterThatStopsReadingIsWaitedFor) {
    write_file("DRAW.HP", large_drawing());
    std::string expected = disk_output("DRAW.HP");
    ASSERT_GT(expected.size(), 150000u);
    SimulatedPlotter plotter({"--stall-after", "20000", "--stall-ms", "1500"});
    write_file("DRAVINOX.CFG", plotter_configuration(0, 80));
    RunResult run = run_dravinox({"DRAW.HP"}, "");
    std::string received = plotter.stop();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(received == hard_clip_query + expected) << received.size() << " bytes of " << expected.size();
    EXPECT_FALSE(contains(run.out, "Plotter not ready")) << run.out;
}

// The plotter goes away halfway: the designed question, and no ends the run as a failed one,
// telling how far it got and where the whole plot is kept.
TEST_F(PlotterRun, PlotterThatGoesAwayIsAskedAboutAndNoEndsTheRun) {
    write_file("DRAW.HP", large_drawing());
    std::string expected = disk_output("DRAW.HP");
    SimulatedPlotter plotter({"--close-after", "30000"});
    write_file("DRAVINOX.CFG", plotter_configuration(0, 80));
    RunResult run = run_dravinox({"DRAW.HP"}, "N\n");
    std::string received = plotter.stop();
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(contains(run.out, "COM1: Plotter not ready\n")) << run.out;
    std::size_t stopped = run.out.find("COM1: plot stopped after ");
    ASSERT_NE(stopped, std::string::npos) << run.out;
    unsigned long sent = std::stoul(run.out.substr(stopped + 25));
    EXPECT_GE(sent + hard_clip_query.size(), received.size());
    EXPECT_LT(sent, expected.size());
    EXPECT_TRUE(contains(run.out, " of " + std::to_string(expected.size()) + " bytes")) << run.out;
    EXPECT_TRUE(contains(run.out, "The whole plot is kept in PLOT0001.PLT\n")) << run.out;
    EXPECT_TRUE(read_file("PLOT0001.PLT") == expected);
    EXPECT_EQ(received, hard_clip_query + expected.substr(0, received.size() - hard_clip_query.size()));
    std::string report = read_file("DRAVINOX.REP");
    EXPECT_TRUE(contains(report, "The whole plot is kept in PLOT0001.PLT")) << report;
}

// No plotter at all: asked about at once, at start-up, and no ends the program before any
// run begins.
TEST_F(PlotterRun, MissingPlotterIsAskedAboutAtStartUp) {
    write_file("DRAW.HP", drawing);
    write_file("DRAVINOX.CFG", plotter_configuration(0, 80));
    setenv("DRAVINOX_COM1", (directory.path() / "no-such-tty").c_str(), 1);
    RunResult run = run_dravinox({"DRAW.HP"}, "N\n");
    unsetenv("DRAVINOX_COM1");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(contains(run.out, "COM1: Plotter not ready\n")) << run.out;
    EXPECT_FALSE(file_exists("DRAVINOX.REP"));
}

TEST_F(PlotterRun, ReplyWithoutFourNumbersEndsTheProgram) {
    write_file("DRAW.HP", drawing);
    SimulatedPlotter plotter({"--reply", "0,0,10365\\r"});
    write_file("DRAVINOX.CFG", plotter_configuration(0, 80));
    RunResult run = run_dravinox({"DRAW.HP"}, "");
    std::string received = plotter.stop();
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(contains(run.out, "0,0,10365: invalid HardClip")) << run.out;
    EXPECT_EQ(received, hard_clip_query);
}

}  // namespace
