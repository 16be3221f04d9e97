// A plot spooled and sent to a plotter port in memory, on a clock that stands still.
#include "drawing/plotter_output.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/plotter_port.h"
#include "drawing_support.h"
#include "files/output_sink.h"
#include "drawing/run_hooks.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

// A plotter that is switched off after taking a number of bytes.
class FailingPort : public MemorySerialPort {
public:
    // The count is checked before the byte is passed on, so with a limit of 500 the first 500
    // bytes arrive and the next one finds the plotter disconnected. The default limit is too large
    // to be reached.
    uint16_t send(uint8_t byte) override {
        if (sent.size() == fails_after) connected = false;
        return MemorySerialPort::send(byte);
    }
    std::size_t fails_after = SIZE_MAX;
};

class PlotterOutput : public ::testing::Test {
protected:
    void SetUp() override {
        reset_drawing_state();
        live_configuration.output_device = device_plotter;
        plotter_output = PlotterOutputState{};
        // On a clock that stands still the durations in the messages come out as 0:00 and can be
        // compared word for word.
        use_manual_clock();
        install_serial_port(0, &port);
        install_plotter_port();
    }
    // A plot still open is dropped first, while its port exists, and the sink goes back to the
    // file stream. The port has to be taken out of the global table before the fixture is
    // destroyed, since it is a member and the table would keep a dangling pointer.
    void TearDown() override {
        abandon_plot();
        sink_to_stream(output_stream);
        install_serial_port(0, nullptr);
        clock_source = ClockSource{};
        run_hooks = default_run_hooks;
        port_sending = PortSending{};
        port_setup = PortSetup{};
    }
    // Builds a plot of exactly size bytes: the text is cut to size - 2, even within a command, and
    // the line end fills the rest. The coordinates change from step to step, so lost or swapped
    // bytes show up in a comparison.
    static std::string plot_of(std::size_t size) {
        std::string plot = "\x1b.@1024;3:;IN;PA0,0;SP1;";
        for (int i = 0; plot.size() < size; ++i) plot += "PA" + std::to_string(i % 9000) + "," + std::to_string(i % 7000) + ";PD;";
        plot.resize(size - 2);
        return plot + "\r\n";
    }
    // Writes a plot to the spool and leaves it open, as send_plot_spool and abandon_plot expect to
    // find it. Returns 0 if the spool could not be opened or written.
    static int spool(const std::string& plot) {
        if (!open_plot_spool()) return 0;
        return write_output(plot.data(), plot.size());
    }
    static int count_of(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    TempDirectory directory;
    FailingPort port;
};

TEST(PlotterOutputTexts, DurationsAndProgress) {
    live_configuration.language = language_english;
    EXPECT_EQ(duration_text(0), "0:00");
    // Durations are in clock ticks of about 18.2 a second: 182 ticks are 10 seconds, 1092 a minute
    // and 65520 an hour.
    EXPECT_EQ(duration_text(182), "0:10");
    EXPECT_EQ(duration_text(1092), "1:00");
    EXPECT_EQ(duration_text(65520), "1:00:00");
    EXPECT_EQ(plot_progress_text(0, 4800, 0), "Sending to COM1: 0 of 4800 bytes (0%)");
    // A quarter in 91 ticks (5 seconds): three quarters more take 15 seconds.
    EXPECT_EQ(plot_progress_text(1200, 4800, 91), "Sending to COM1: 1200 of 4800 bytes (25%), 0:15 left");
    // No time left is shown for a finished plot, nor for one that has not sent a byte, where there
    // is no rate to work from.
    EXPECT_EQ(plot_progress_text(4800, 4800, 364), "Sending to COM1: 4800 of 4800 bytes (100%)");
    // The port number counts from zero, so 1 is COM2.
    live_configuration.output_port = 1;
    EXPECT_EQ(plot_progress_text(1, 3, 1).substr(0, 16), "Sending to COM2:");
    live_configuration.language = language_russian;
    // Передача в COM2: 1 из 3 байт (33%), осталось 0:00
    EXPECT_EQ(plot_progress_text(1, 3, 1),
              "\x8f\xa5\xe0\xa5\xa4\xa0\xe7\xa0 \xa2 COM2: 1 \xa8\xa7 3 \xa1\xa0\xa9\xe2 (33%), "
              "\xae\xe1\xe2\xa0\xab\xae\xe1\xec 0:00");
    // This test runs without the fixture, so it puts the global configuration back itself.
    live_configuration = Configuration{};
}

TEST_F(PlotterOutput, ParallelPortIsRefusedBeforeTheSpool) {
    // Number 3 is LPT2, which cannot be driven as a serial plotter port. The refusal has to come
    // before a spool file is created, or an empty one would be left behind.
    live_configuration.output_port = 3;
    LineAnswers answers("");
    EXPECT_EQ(open_plot_spool(), 0);
    EXPECT_EQ(answers.output(), "LPT2: Port error\n\a");
    EXPECT_FALSE(file_exists("PLOT0001.PLT"));
    EXPECT_FALSE(output_stream.is_open());
}

TEST_F(PlotterOutput, SpoolGoesToThePlotterByteForByteAndIsRemoved) {
    std::string plot = plot_of(3000);
    ASSERT_EQ(spool(plot), 1);
    EXPECT_TRUE(file_exists("PLOT0001.PLT"));
    LineAnswers answers("");
    start_plotter_run();
    ASSERT_EQ(send_plot_spool(), 1) << answers.output();
    EXPECT_EQ(port.sent, plot);
    // Once the last byte is sent the spool has served its purpose: the file is gone, its stream is
    // closed and the sink no longer points at the port.
    EXPECT_FALSE(file_exists("PLOT0001.PLT"));
    EXPECT_FALSE(output_stream.is_open());
    EXPECT_EQ(output_sink.port, nullptr);
    report_plotter_run();
    std::string shown = answers.output();
    // As plain lines the row comes once a tenth of the plot.
    EXPECT_EQ(count_of(shown, "Sending to COM1: "), 11) << shown;
    EXPECT_NE(shown.find("Sending to COM1: 0 of 3000 bytes (0%)\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Sending to COM1: 3000 of 3000 bytes (100%)\n"), std::string::npos) << shown;
    // The closing line is exactly 30 characters long with its line end, so this also checks that
    // nothing follows it.
    EXPECT_EQ(shown.substr(shown.size() - 30), "COM1: 3000 bytes sent in 0:00\n") << shown;
    EXPECT_EQ(plotter_output.plots_sent, 1);
}

// The plotter switched off halfway, and the operator gives up: how far it got, and the whole
// plot kept under the name the message gives.
TEST_F(PlotterOutput, StoppedPlotTellsHowFarAndKeepsItsSpool) {
    std::string plot = plot_of(2000);
    // The first spool name is taken, so the new plot has to go to PLOT0002.PLT and leave the
    // earlier one untouched.
    write_file("PLOT0001.PLT", "an earlier plot");
    ASSERT_EQ(spool(plot), 1);
    port.fails_after = 500;
    // The answer to the question that follows when the plotter stops responding.
    LineAnswers answers("n\n");
    EXPECT_EQ(send_plot_spool(), 0);
    EXPECT_EQ(port.sent, plot.substr(0, 500));
    std::string shown = answers.output();
    EXPECT_NE(shown.find("COM1: Plotter not ready\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("COM1: plot stopped after 500 of 2000 bytes (25%) in 0:00\n"
                         "The whole plot is kept in PLOT0002.PLT\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(read_file("PLOT0002.PLT"), plot);
    EXPECT_EQ(read_file("PLOT0001.PLT"), "an earlier plot");
    EXPECT_FALSE(output_stream.is_open());
    EXPECT_EQ(output_sink.port, nullptr);
}

// A break answered no between two pieces stops the plot the same way.
TEST_F(PlotterOutput, BreakBetweenPiecesStopsThePlot) {
    std::string plot = plot_of(2000);
    ASSERT_EQ(spool(plot), 1);
    // The hook returns 1 to go on and 0 to stop. It turns to 0 once 1024 bytes are out, and
    // exactly 1024 arrive, so the sender asks at that point, before the next piece. 1024 of 2000
    // is 51.2 percent, shown as 51.
    run_hooks.check_progress = [] { return static_cast<int>(output_sink.bytes_written < 1024); };
    LineAnswers answers("");
    EXPECT_EQ(send_plot_spool(), 0);
    EXPECT_EQ(port.sent.size(), 1024u);
    EXPECT_NE(answers.output().find("COM1: plot stopped after 1024 of 2000 bytes (51%)"), std::string::npos)
        << answers.output();
    EXPECT_TRUE(file_exists("PLOT0001.PLT"));
}

// A run that stops while the plot is still being written leaves no spool: it is no plot.
TEST_F(PlotterOutput, UnfinishedSpoolIsRemoved) {
    // The plot is spooled but send_plot_spool is not called, so the port must not have received a
    // byte.
    ASSERT_EQ(spool("\x1b.@1024;3:;IN;PA0,0;"), 1);
    LineAnswers answers("");
    abandon_plot();
    EXPECT_FALSE(file_exists("PLOT0001.PLT"));
    // Dropping an unfinished spool is silent: there is no whole plot whose name could be told to
    // the operator.
    EXPECT_EQ(answers.output(), "");
    EXPECT_EQ(port.sent, "");
}

}  // namespace
