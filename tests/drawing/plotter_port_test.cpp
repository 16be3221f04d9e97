// The plotter port layer on a port in memory, with a clock that moves one tick each time it
// is read: waits and time-outs run instantly and their lengths are counted exactly.
#include "drawing/plotter_port.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing_support.h"
#include "drawing/run_hooks.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace {

using namespace drawing_test;

struct TestClock {
    uint32_t now = 0;
    uint32_t reads = 0;
};
TestClock test_clock;

uint32_t read_test_clock() {
    ++test_clock.reads;
    uint32_t ticks = test_clock.now;
    test_clock.now = (test_clock.now + 1) % ticks_per_day;
    return ticks;
}

class PlotterPort : public ::testing::Test {
protected:
    void SetUp() override {
        reset_drawing_state();
        live_configuration.output_device = device_plotter;
        test_clock = TestClock{};
        clock_source.ticks = read_test_clock;
        port = MemorySerialPort{};
        install_serial_port(0, &port);
    }
    void TearDown() override {
        install_serial_port(0, nullptr);
        clock_source = ClockSource{};
        run_hooks = default_run_hooks;
        program_state = ProgramState{};
    }

    MemorySerialPort port;
};

// What the questions showed, without the bells.
std::string shown(const LineAnswers& answers) {
    std::string text = answers.output();
    std::erase(text, '\a');
    return text;
}

TEST(PlotterPortParameters, ByteFromThePortFields) {
    struct Case {
        int16_t rate, parity, stop_bits, data_bits;
        uint8_t expected;
    };
    const Case cases[] = {
        {3, 2, 1, 1, 0xFF},  // 9600 baud, even, two stop bits, eight bits
        {0, 0, 0, 0, 0x82},  // 1200 baud, none, one stop bit, seven bits
        {1, 1, 0, 1, 0xAB},  // 2400, odd, one, eight
        {2, 0, 1, 0, 0xC6},  // 4800, none, two, seven
    };
    for (const Case& c : cases)
        EXPECT_EQ(port_parameter_byte(c.rate, c.parity, c.stop_bits, c.data_bits), c.expected) << int(c.expected);
}

TEST_F(PlotterPort, InitPortProgramsOnlyASerialPlotterOrServerPort) {
    struct Case {
        int16_t device;
        int16_t port;
        bool programmed;
    };
    const Case cases[] = {
        {device_plotter, 0, true}, {device_server, 0, true}, {device_disk, 0, false}, {device_plotter, 2, false},
    };
    for (const Case& c : cases) {
        port.parameter_bytes.clear();
        live_configuration.output_device = c.device;
        live_configuration.output_port = c.port;
        live_configuration.port_rate = 0;
        live_configuration.port_parity = 0;
        live_configuration.port_stop_bits = 0;
        live_configuration.port_data_bits = 0;
        EXPECT_EQ(init_port(), 1);
        EXPECT_EQ(port.parameter_bytes, c.programmed ? std::vector<uint8_t>{0x82} : std::vector<uint8_t>{});
    }
}

// The wait before every byte: 1000 ticks (about 55 seconds) in a conversion run, 10 otherwise,
// then "Plotter not ready"; no stops the sending.
TEST_F(PlotterPort, NotReadyAsksAfterTheWaitOfTheActivity) {
    struct Case {
        int16_t activity;
        uint32_t wait;
    };
    const Case cases[] = {{activity_conversion_run, 1000}, {activity_plot_window_dialog, 10}};
    for (const Case& c : cases) {
        SetUp();
        program_state.activity = c.activity;
        port.ready_status = serial_status::ready & ~serial_status::clear_to_send;
        LineAnswers answers("n\n");
        EXPECT_EQ(send_char('P'), 0);
        EXPECT_EQ(shown(answers), "Plotter not ready\nContinue? (Y/N)\n");
        // The count started at the first status read and ran one tick past the wait.
        EXPECT_EQ(test_clock.now, c.wait + 2) << c.activity;
        EXPECT_EQ(port.sent, "");
    }
}

// Every ready bit counts: CTS, DSR, both transmitter registers, and no time-out.
TEST_F(PlotterPort, EveryHandshakeBitMustBeSet) {
    program_state.activity = activity_plot_window_dialog;
    for (uint16_t missing : {serial_status::clear_to_send, serial_status::data_set_ready,
                             serial_status::shift_register_empty, serial_status::holding_register_empty}) {
        port.status_script.assign(3, serial_status::ready & ~missing);
        EXPECT_EQ(send_char('x'), 1);
        EXPECT_EQ(port.status_script.size(), 0u) << std::hex << missing;
    }
    port.status_script.assign(4, serial_status::ready | serial_status::time_out);
    EXPECT_EQ(send_char('y'), 1);
    EXPECT_EQ(port.status_script.size(), 0u);
    EXPECT_EQ(port.sent, "xxxxy");
}

TEST_F(PlotterPort, WaitCountsAcrossMidnight) {
    program_state.activity = activity_plot_window_dialog;
    test_clock.now = ticks_per_day - 3;
    port.ready_status = 0;
    LineAnswers answers("n\n");
    EXPECT_EQ(send_char('x'), 0);
    EXPECT_EQ(test_clock.now, 9u);  // 12 ticks on: past midnight, then past the wait
}

// Yes waits again, after the bytes the plotter sent meanwhile are thrown away.
TEST_F(PlotterPort, YesWaitsAgainWithoutStaleBytes) {
    program_state.activity = activity_plot_window_dialog;
    port.status_script.assign(15, 0);
    port.queue_incoming("stale");
    LineAnswers answers("y\n");
    EXPECT_EQ(send_char('x'), 1);
    EXPECT_EQ(port.sent, "x");
    EXPECT_TRUE(port.incoming.empty());
    EXPECT_EQ(shown(answers), "Plotter not ready\nContinue? (Y/N)\n");
}

// A send that times out goes again without a word; a line error asks, and yes sends the same
// byte again.
TEST_F(PlotterPort, SendTimeOutIsRetriedAndLineErrorAsked) {
    program_state.activity = activity_plot_window_dialog;
    port.send_script = {serial_status::time_out, serial_status::framing_error, 0, serial_status::overrun_error};
    LineAnswers answers("y\nn\n");
    EXPECT_EQ(send_text("AB"), 0);
    EXPECT_EQ(port.sent, "A");
    EXPECT_EQ(shown(answers), "status=800: Port error\nContinue? (Y/N)\n"
                                "status=200: Port error\nContinue? (Y/N)\n");
}

// A break (Esc answered no) during a wait stops at once, without the question.
TEST_F(PlotterPort, BrokenOffRunStopsTheWait) {
    port.ready_status = 0;
    run_hooks.check_progress = [] { return test_clock.now < 50 ? 1 : 0; };
    LineAnswers answers("");
    EXPECT_EQ(send_char('x'), 0);
    EXPECT_EQ(shown(answers), "");
    EXPECT_LT(test_clock.now, 60u);
}

// A plotter that is not there (unplugged, the pty closed) is asked about at once: no waiting
// can bring it back. After yes the port is looked for during the whole wait.
class ReturningPort : public MemorySerialPort {
public:
    uint16_t initialize(uint8_t parameters) override {
        if (++opens == comes_back_at) connected = true;
        return MemorySerialPort::initialize(parameters);
    }
    int opens = 0;
    int comes_back_at = -1;
};

TEST_F(PlotterPort, PortThatIsNotThereIsAskedAboutAtOnce) {
    ReturningPort gone;
    gone.connected = false;
    gone.comes_back_at = 30;
    install_serial_port(0, &gone);
    LineAnswers answers("y\n");
    EXPECT_EQ(send_char('x'), 1);
    // Yes during a run shows the run's key help again.
    EXPECT_EQ(shown(answers), "COM1: Plotter not ready\nContinue? (Y/N)\nPress:  [ESC] for cancel\n");
    EXPECT_EQ(gone.sent, "x");
    EXPECT_EQ(gone.opens, 30);

    gone.connected = false;
    gone.comes_back_at = -1;
    LineAnswers refused("n\n");
    uint32_t before = test_clock.now;
    EXPECT_EQ(send_char('y'), 0);
    EXPECT_LT(test_clock.now - before, 5u);
    EXPECT_EQ(shown(refused), "COM1: Plotter not ready\nContinue? (Y/N)\n");
}

TEST_F(PlotterPort, ReplyLineEndsAtItsCarriageReturn) {
    struct Case {
        const char* incoming;
        int result;
        const char* line;
    };
    const Case cases[] = {
        {"0,0,10365,7962\r", 1, "0,0,10365,7962"},
        {"\r\r0,0,10365,7962\rrest", 1, "0,0,10365,7962"},  // CRs before the line are dropped
        {"123456789012345\r", 1, "123456789012345"},  // the CR takes the last place
        {"1234567890123456\r", 0, nullptr},            // no room left for the CR
    };
    for (const Case& c : cases) {
        SetUp();
        port.queue_incoming(c.incoming);
        LineAnswers answers("");
        char line[16] = {};
        EXPECT_EQ(receive_line(line, 16), c.result) << c.incoming;
        if (c.line) {
            EXPECT_STREQ(line, c.line);
        } else {
            EXPECT_EQ(shown(answers), "TERM not recived from port\n");
        }
    }
}

// A reply that does not come within 80 ticks asks "Plotter not ready": yes is 8, the caller
// tries again; no is 0.
TEST_F(PlotterPort, ReceiveTimesOutAfterEightyTicks) {
    for (const char* answer : {"y\n", "n\n"}) {
        SetUp();
        LineAnswers answers(answer);
        uint8_t byte = 0;
        EXPECT_EQ(receive_char(byte), answer[0] == 'y' ? 8 : 0);
        EXPECT_EQ(test_clock.now, 81u);
        EXPECT_EQ(shown(answers).substr(0, 34), "Plotter not ready\nContinue? (Y/N)\n");
    }
}

TEST_F(PlotterPort, ReceiveErrorIsAPortError) {
    port.queue_incoming("0,0");
    port.receive_script = {0, serial_status::parity_error};
    LineAnswers answers("");
    char line[80];
    EXPECT_EQ(receive_line(line, 80), 0);
    EXPECT_EQ(shown(answers), "status=400: Port error\n");
}

// The query after "try again": what the plotter had said is thrown away and it is asked anew.
TEST_F(PlotterPort, HardClipQueryAsksAgainAfterYes) {
    port.answer_after("OH;", "10365,");  // cut short: the rest never comes
    port.answer_after("OH;", "0,0,10365,7962\r");
    LineAnswers answers("y\n");
    EXPECT_EQ(query_hard_clip("PS4;"), 1);
    EXPECT_EQ(port.sent, "\x1b.@1024;3:;IN;PS4;OH;\x1b.@1024;3:;IN;PS4;OH;");
    EXPECT_EQ(hard_clip.x1, 257881);
    EXPECT_EQ(hard_clip.y1, 198094);
    EXPECT_EQ(hard_clip.x0, 0);
}

TEST_F(PlotterPort, HardClipReplyWithThreeNumbersIsInvalid) {
    port.answer_after("OH;", "0,0,10365\r");
    LineAnswers answers("");
    EXPECT_EQ(query_hard_clip(nullptr), 0);
    EXPECT_EQ(shown(answers), "0,0,10365: invalid HardClip\n");
}

}  // namespace
