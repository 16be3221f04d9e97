#include "platform/serial_port.h"
#include "platform/serial_port_termios.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlatformSerialPort, ParameterBytesAsTheBiosReadsThem) {
    struct Case {
        uint8_t parameters;
        long baud;
        char parity;
        int stop_bits;
        int data_bits;
    };
    const Case cases[] = {
        {0xFF, 9600, 'E', 2, 8},  // 111 11 1 11
        {0x82, 1200, 'N', 1, 7},  // 100 00 0 10
        {0xAB, 2400, 'O', 1, 8},  // 101 01 0 11
        {0xD2, 4800, 'N', 1, 7},  // 110 10 0 10: bit 4 alone is no parity
        {0x00, 110, 'N', 1, 5},
    };
    for (const Case& c : cases) {
        SerialSettings settings = serial_settings_of(c.parameters);
        EXPECT_EQ(settings.baud, c.baud) << int(c.parameters);
        EXPECT_EQ(settings.parity, c.parity) << int(c.parameters);
        EXPECT_EQ(settings.stop_bits, c.stop_bits) << int(c.parameters);
        EXPECT_EQ(settings.data_bits, c.data_bits) << int(c.parameters);
    }
}

// A pty stands in for the serial device: the port opens its far end through DRAVINOX_COM2.
class PtySerialPort : public ::testing::Test {
protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        setenv("DRAVINOX_COM2", ptsname(master), 1);
    }
    void TearDown() override {
        unsetenv("DRAVINOX_COM2");
        if (master >= 0) close(master);
    }
    std::string read_master() {
        std::string bytes;
        char buffer[256];
        fcntl(master, F_SETFL, O_NONBLOCK);
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }

    int master = -1;
};

// The settings of the parameter byte, read back from the device. A pty keeps the rate, the
// stop bits and the raw mode, but always carries 8 bits without parity (its driver has no
// line to put a parity bit on): those two come from the settings the port applied.
TEST_F(PtySerialPort, SettingsAppliedReadBackFromTheDevice) {
    struct Case {
        uint8_t parameters;
        speed_t speed;
        tcflag_t size;
        bool parity;
        bool odd;
        bool two_stop_bits;
    };
    const Case cases[] = {
        {0xFF, B9600, CS8, true, false, true},
        {0x82, B1200, CS7, false, false, false},
        {0xAB, B2400, CS8, true, true, false},
        {0xD2, B4800, CS7, false, false, false},
    };
    for (const Case& c : cases) {
        TermiosSerialPort port("COM2");
        port.initialize(c.parameters);
        ASSERT_TRUE(port.present()) << port.last_error();
        termios device{};
        ASSERT_EQ(tcgetattr(port.descriptor(), &device), 0);
        EXPECT_EQ(cfgetospeed(&device), c.speed) << int(c.parameters);
        EXPECT_EQ(cfgetispeed(&device), c.speed) << int(c.parameters);
        EXPECT_EQ((device.c_cflag & PARODD) != 0, c.odd) << int(c.parameters);
        EXPECT_EQ((device.c_cflag & CSTOPB) != 0, c.two_stop_bits) << int(c.parameters);
        // Raw: every byte as it is, no flow control by the driver, no carrier needed.
        EXPECT_EQ(device.c_cflag & CRTSCTS, 0u);
        EXPECT_NE(device.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(device.c_oflag & OPOST, 0u);
        EXPECT_EQ(device.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(device.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
        EXPECT_EQ(device.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));

        termios applied = serial_attributes(device, c.parameters);
        EXPECT_EQ(applied.c_cflag & CSIZE, c.size) << int(c.parameters);
        EXPECT_EQ((applied.c_cflag & PARENB) != 0, c.parity) << int(c.parameters);
        EXPECT_EQ((applied.c_cflag & PARODD) != 0, c.odd) << int(c.parameters);
        EXPECT_EQ((applied.c_cflag & CSTOPB) != 0, c.two_stop_bits) << int(c.parameters);
        EXPECT_EQ(cfgetospeed(&applied), c.speed) << int(c.parameters);
    }
}

// A pty has no modem lines: CTS and DSR count as set, so an idle pty is ready.
TEST_F(PtySerialPort, IdlePtyIsReadyAndCarriesBytesBothWays) {
    TermiosSerialPort port("COM2");
    port.initialize(0xE3);
    ASSERT_TRUE(port.present());
    uint16_t idle = port.status();
    EXPECT_EQ(idle & serial_status::ready, serial_status::ready) << std::hex << idle;
    EXPECT_EQ(idle & (serial_status::errors | serial_status::data_ready), 0) << std::hex << idle;

    std::string text = "\x1b.@1024;3:;IN;OH;\r\n\x03\xff";
    for (char c : text) EXPECT_EQ(port.send(static_cast<uint8_t>(c)) & serial_status::errors, 0);
    EXPECT_EQ(read_master(), text);

    ASSERT_EQ(write(master, "0,0,10365,7962\r", 15), 15);
    for (int tries = 0; tries < 1000 && !(port.status() & serial_status::data_ready); ++tries) usleep(1000);
    std::string received;
    uint8_t byte = 0;
    while ((port.receive(byte) & serial_status::time_out) == 0) received.push_back(static_cast<char>(byte));
    EXPECT_EQ(received, "0,0,10365,7962\r");
    EXPECT_EQ(port.status() & serial_status::data_ready, 0);
}

// A plotter that takes nothing more fills the line: the port stops being ready and a send
// times out instead of blocking.
TEST_F(PtySerialPort, FullLineIsNotReadyAndSendsTimeOut) {
    TermiosSerialPort port("COM2");
    port.initialize(0xE3);
    ASSERT_TRUE(port.present());
    long sent = 0;
    while ((port.send('x') & serial_status::time_out) == 0 && sent < 10000000) ++sent;
    EXPECT_GT(sent, 1000);
    EXPECT_LT(sent, 10000000);
    EXPECT_NE(port.status() & serial_status::ready, serial_status::ready);
    EXPECT_EQ(read_master().size(), static_cast<std::size_t>(sent));
    EXPECT_EQ(port.status() & serial_status::ready, serial_status::ready);
}

// The far end closing is a device that went away: no more ready, sends time out, and the
// port says it is not there.
TEST_F(PtySerialPort, ClosedFarEndIsAPortThatIsNotThere) {
    TermiosSerialPort port("COM2");
    port.initialize(0xE3);
    ASSERT_TRUE(port.present());
    close(master);
    master = -1;
    EXPECT_EQ(port.status(), serial_status::time_out);
    EXPECT_FALSE(port.present());
    EXPECT_EQ(port.send('x'), serial_status::time_out);
    uint8_t byte = 0;
    EXPECT_EQ(port.receive(byte), serial_status::time_out);
}

// Programmed again after its line hung up, the port opens the device anew: a plotter
// plugged back in (here a new pty under the same name) is found.
TEST_F(PtySerialPort, InitializeOpensAHungUpDeviceAnew) {
    TermiosSerialPort port("COM2");
    port.initialize(0xE3);
    ASSERT_TRUE(port.present());
    close(master);
    SetUp();
    port.initialize(0xE3);
    ASSERT_TRUE(port.present()) << port.last_error();
    EXPECT_EQ(port.status() & serial_status::ready, serial_status::ready);
    EXPECT_EQ(port.send('x') & serial_status::errors, 0);
    EXPECT_EQ(read_master(), "x");
}

TEST(PlatformSerialPort, MissingDeviceIsNotThere) {
    setenv("DRAVINOX_COM1", "/nonexistent/tty-for-dravinox", 1);
    TermiosSerialPort port("COM1");
    EXPECT_EQ(port.initialize(0xE3), serial_status::time_out);
    EXPECT_FALSE(port.present());
    EXPECT_NE(port.last_error(), 0);
    unsetenv("DRAVINOX_COM1");
}

// A regular file is no serial port, and opening it leaves it as it was.
TEST(PlatformSerialPort, RegularFileIsNoPort) {
    char name[] = "/tmp/dravinox-port-XXXXXX";
    int file = mkstemp(name);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "keep", 4), 4);
    close(file);
    setenv("DRAVINOX_COM1", name, 1);
    TermiosSerialPort port("COM1");
    port.initialize(0xE3);
    EXPECT_FALSE(port.present());
    unsetenv("DRAVINOX_COM1");
    EXPECT_EQ(truncate(name, 4), 0);
    char kept[8] = {};
    int again = open(name, O_RDONLY);
    EXPECT_EQ(read(again, kept, sizeof kept), 4);
    close(again);
    unlink(name);
}

TEST(PlatformSerialPort, MemoryPortAnswersAfterItsTrigger) {
    MemorySerialPort port;
    port.answer_after("OH;", "0,0,10365,7962\r");
    for (char c : std::string("IN;OH")) port.send(static_cast<uint8_t>(c));
    EXPECT_EQ(port.status() & serial_status::data_ready, 0);
    port.send(';');
    EXPECT_NE(port.status() & serial_status::data_ready, 0);
    uint8_t byte = 0;
    EXPECT_EQ(port.receive(byte), 0);
    EXPECT_EQ(byte, '0');
    EXPECT_EQ(port.sent, "IN;OH;");
    port.connected = false;
    EXPECT_EQ(port.send('x'), serial_status::time_out);
    EXPECT_EQ(port.sent, "IN;OH;");
}

TEST(PlatformSerialPort, InstalledPortStandsInForTheDevice) {
    MemorySerialPort memory;
    install_serial_port(1, &memory);
    serial_port(1).initialize(0x82);
    EXPECT_EQ(memory.parameter_bytes, std::vector<uint8_t>{0x82});
    EXPECT_NE(&serial_port(0), &serial_port(1));
    install_serial_port(1, nullptr);
    EXPECT_NE(&serial_port(1), static_cast<SerialPort*>(&memory));
}

}  // namespace
