// The waits of the port layer on the real termios port, against the simulated plotter on a
// pty, with a clock that jumps 100 ticks at every read: a plotter that stops reading gets the
// "Plotter not ready" question after its 1000 ticks at once, not after 55 seconds.
#include <gtest/gtest.h>

#include <string>

#include "drawing/drawing_support.h"
#include "drawing/plotter_port.h"
#include "platform/clock.h"
#include "serial/simulated_plotter.h"
#include "support/line_answers.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

uint32_t jumping_ticks() {
    static uint32_t ticks = 0;
    return ticks += 100;
}

class PlotterWait : public ::testing::Test {
protected:
    void SetUp() override {
        reset_drawing_state();
        live_configuration.output_device = device_plotter;
        clock_source.ticks = jumping_ticks;
    }
    void TearDown() override {
        clock_source = ClockSource{};
        program_state = ProgramState{};
    }
    static int count_of(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    TempDirectory directory;
    // More than the pty holds, so that the line is full while the plotter does not read.
    std::string plot = std::string(150000, 'P');
};

TEST_F(PlotterWait, PlotterThatStopsReadingIsAskedAboutAndWaitedFor) {
    SimulatedPlotter plotter({"--stall-after", "0", "--stall-ms", "700"});
    ASSERT_TRUE(plotter.running());
    init_port();
    std::string yes;
    for (int i = 0; i < 100000; ++i) yes += "y\n";
    LineAnswers answers(yes);
    EXPECT_EQ(send_text(plot.c_str()), 1);
    EXPECT_GE(count_of(answers.output(), "Plotter not ready"), 1) << answers.output().substr(0, 200);
    EXPECT_EQ(plotter.stop(), plot);
}

TEST_F(PlotterWait, NoStopsTheSendingWhereTheLineIsFull) {
    SimulatedPlotter plotter({"--stall-after", "0", "--stall-ms", "700"});
    ASSERT_TRUE(plotter.running());
    init_port();
    LineAnswers answers("n\n");
    EXPECT_EQ(send_text(plot.c_str()), 0);
    EXPECT_EQ(count_of(answers.output(), "Plotter not ready"), 1);
    std::string received = plotter.stop();
    EXPECT_GT(received.size(), 1000u);
    EXPECT_LT(received.size(), plot.size());
}

}  // namespace
