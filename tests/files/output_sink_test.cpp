/*
 * Checks that output bytes reach the current target, a serial port or an open file, unchanged and
 * correctly counted. Each test picks a target with sink_to_port or sink_to_stream, sends bytes
 * through write_output, then compares what arrived with output_sink.bytes_written and the error
 * count. The target, its count and the port_sending hooks are globals shared by the tests, so the
 * fixture resets them around each one.
 */
#include "files/output_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "config/configuration.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/serial_port.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// Reports go to captured plain lines, in an activity where an error does not end the program.
class OutputSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        program_state.menu_mode = false;
        program_state.activity = activity_plot_window_dialog;
    }
    void TearDown() override {
        // The port a test used was local to its body and is already gone here, so the sink must
        // drop it first.
        sink_to_stream(output_stream);
        close_file(output_stream);
        // Without this, the hook installed by one test would take the port bytes of the next.
        port_sending = PortSending{};
        reset_run_globals();
    }

    static std::string every_byte_value() {
        std::string bytes;
        for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
        return bytes;
    }

    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(OutputSinkTest, PortReceivesExactlyTheBytesWritten) {
    MemorySerialPort port;
    sink_to_port(port);
    std::string bytes = every_byte_value() + "\x1b.@1024;3:;IN;PA0,0;\r\n" + every_byte_value();
    ASSERT_EQ(write_output(bytes.data(), 100), 1);
    // A zero-length write succeeds and adds nothing: the total stays 100 before the remaining 434
    // bytes follow.
    ASSERT_EQ(write_output(bytes.data() + 100, 0), 1);
    ASSERT_EQ(write_output(bytes.data() + 100, bytes.size() - 100), 1);
    EXPECT_EQ(port.sent, bytes);
    EXPECT_EQ(output_sink.bytes_written, bytes.size());
    EXPECT_EQ(reporting.error_count, 0);
}

TEST_F(OutputSinkTest, StreamReceivesExactlyTheBytesWritten) {
    // Binary mode matters, since text mode may turn byte 10 into CR LF on some platforms.
    ASSERT_EQ(open_file(output_stream, "OUT.BIN", "w+b"), 1);
    sink_to_stream(output_stream);
    std::string bytes = every_byte_value();
    ASSERT_EQ(write_output(bytes.data(), bytes.size()), 1);
    // Closing flushes buffered bytes, so the file must be closed before it is read back.
    ASSERT_EQ(close_file(output_stream), 1);
    EXPECT_EQ(read_file("OUT.BIN"), bytes);
    EXPECT_EQ(output_sink.bytes_written, bytes.size());
}

// A line error stops the output with one report; what went before it stays counted.
TEST_F(OutputSinkTest, LineErrorOnThePortIsReportedOnce) {
    MemorySerialPort port;
    // One status is used per byte: P and A pass, the third byte fails, so the count stops at 2.
    port.send_script = {0, 0, serial_status::parity_error};
    sink_to_port(port);
    EXPECT_EQ(write_output("PA0,0;", 6), 0);
    EXPECT_EQ(port.sent, "PA");
    EXPECT_EQ(output_sink.bytes_written, 2u);
    EXPECT_EQ(reporting.error_count, 1);
    EXPECT_NE(lines.output().find("status=400: Port error"), std::string::npos) << lines.output();
}

TEST_F(OutputSinkTest, WriteToAClosedStreamIsReportedOnce) {
    sink_to_stream(output_stream);
    EXPECT_EQ(write_output("PU;", 3), 0);
    EXPECT_EQ(reporting.error_count, 1);
    EXPECT_EQ(output_sink.bytes_written, 0u);
}

// The plotter layer's own sending takes every byte, and its refusal stops the output.
TEST_F(OutputSinkTest, InstalledPortSendingTakesEveryByte) {
    // Static, because a lambda without captures can still use it; cleared since it outlives a
    // repeated run.
    static std::string taken;
    taken.clear();
    port_sending.send_char = [](SerialPort&, uint8_t byte) {
        if (byte == '!') return 0;
        taken.push_back(static_cast<char>(byte));
        return 1;
    };
    MemorySerialPort port;
    sink_to_port(port);
    EXPECT_EQ(write_output("SP1;", 4), 1);
    EXPECT_EQ(write_output("PU!PD;", 6), 0);
    EXPECT_EQ(taken, "SP1;PU");
    // Four bytes of the first write plus PU of the second; the refused byte is not counted.
    EXPECT_EQ(output_sink.bytes_written, 6u);
    EXPECT_EQ(port.sent, "");
}

// Setting a target starts its count again; the stream target forgets the port.
TEST_F(OutputSinkTest, TargetsStartTheirCountAfresh) {
    MemorySerialPort port;
    sink_to_port(port);
    ASSERT_EQ(write_output("IN;", 3), 1);
    ASSERT_EQ(open_file(output_stream, "OUT.HPN", "w+b"), 1);
    sink_to_stream(output_stream);
    EXPECT_EQ(output_sink.bytes_written, 0u);
    ASSERT_EQ(write_output("PU;", 3), 1);
    EXPECT_EQ(port.sent, "IN;");
    ASSERT_EQ(close_file(output_stream), 1);
    EXPECT_EQ(read_file("OUT.HPN"), "PU;");
}

}  // namespace
