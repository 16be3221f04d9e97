// The BIOS serial services on a Linux serial device. The status word is built from what the
// driver tells: transmitter empty from the line status register (or an empty output queue),
// CTS and DSR from the modem lines, line errors from the driver's error counters, data ready
// from poll. A pty answers none of the serial queries: its modem lines count as set.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/serial_port_termios.h"

namespace {

speed_t speed_of(long baud) {
    switch (baud) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    default: return B9600;
    }
}

tcflag_t character_size(int data_bits) {
    switch (data_bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// A query the device does not know is answered with one of these; it is not asked again.
bool unknown_request(int error) { return error == ENOTTY || error == EINVAL || error == ENOSYS; }

}  // namespace

termios serial_attributes(const termios& current, uint8_t parameters) {
    SerialSettings settings = serial_settings_of(parameters);
    termios attributes = current;
    cfmakeraw(&attributes);
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    attributes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    attributes.c_cflag |= CLOCAL | CREAD | character_size(settings.data_bits);
    if (settings.parity != 'N') attributes.c_cflag |= PARENB;
    if (settings.parity == 'O') attributes.c_cflag |= PARODD;
    if (settings.stop_bits == 2) attributes.c_cflag |= CSTOPB;
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    cfsetispeed(&attributes, speed_of(settings.baud));
    cfsetospeed(&attributes, speed_of(settings.baud));
    return attributes;
}

TermiosSerialPort::TermiosSerialPort(std::string dos_name) : dos_name_(std::move(dos_name)) {}

TermiosSerialPort::~TermiosSerialPort() { close_device(); }

bool TermiosSerialPort::open_device() {
    if (descriptor_ >= 0) return true;
    std::string path = dos_device_path(dos_name_.c_str());
    if (path.empty()) {
        last_error_ = ENODEV;
        return false;
    }
    // Non-blocking: a plotter that takes no more makes a send time out instead of hanging.
    // CLOCAL below keeps a missing carrier from blocking or hanging up the line.
    int descriptor = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        last_error_ = errno;
        return false;
    }
    if (!isatty(descriptor)) {
        ::close(descriptor);
        last_error_ = ENOTTY;
        return false;
    }
    descriptor_ = descriptor;
    line_status_known_ = modem_lines_known_ = counters_known_ = true;
    serial_icounter_struct counts{};
    if (ioctl(descriptor_, TIOCGICOUNT, &counts) == 0) {
        frame_errors_ = counts.frame;
        parity_errors_ = counts.parity;
        overruns_ = counts.overrun + counts.buf_overrun;
        breaks_ = counts.brk;
    } else {
        counters_known_ = false;
    }
    last_error_ = 0;
    return true;
}

void TermiosSerialPort::close_device() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

uint16_t TermiosSerialPort::initialize(uint8_t parameters) {
    // A descriptor whose line has hung up is of no more use: the device is opened anew.
    if (descriptor_ >= 0) {
        pollfd poll_entry{descriptor_, 0, 0};
        if (poll(&poll_entry, 1, 0) > 0 && (poll_entry.revents & (POLLHUP | POLLERR | POLLNVAL))) close_device();
    }
    if (!open_device()) return serial_status::time_out;
    termios attributes{};
    if (tcgetattr(descriptor_, &attributes) != 0) {
        last_error_ = errno;
        close_device();
        return serial_status::time_out;
    }
    attributes = serial_attributes(attributes, parameters);
    if (tcsetattr(descriptor_, TCSANOW, &attributes) != 0) {
        last_error_ = errno;
        close_device();
        return serial_status::time_out;
    }
    SerialSettings settings = serial_settings_of(parameters);
    // A quarter of a character's time on the line: start bit, data, parity, stop bits.
    long bits = 1 + settings.data_bits + (settings.parity != 'N' ? 1 : 0) + settings.stop_bits;
    long character_nanoseconds = bits * 1000000000L / settings.baud;
    pause_nanoseconds_ = character_nanoseconds / 4 > 100000 ? character_nanoseconds / 4 : 100000;
    return status();
}

uint16_t TermiosSerialPort::line_errors() {
    if (!counters_known_ || descriptor_ < 0) return 0;
    serial_icounter_struct counts{};
    if (ioctl(descriptor_, TIOCGICOUNT, &counts) != 0) {
        if (unknown_request(errno)) counters_known_ = false;
        return 0;
    }
    uint16_t word = 0;
    int overruns = counts.overrun + counts.buf_overrun;
    if (counts.frame != frame_errors_) word |= serial_status::framing_error;
    if (counts.parity != parity_errors_) word |= serial_status::parity_error;
    if (overruns != overruns_) word |= serial_status::overrun_error;
    if (counts.brk != breaks_) word |= serial_status::break_detected;
    frame_errors_ = counts.frame;
    parity_errors_ = counts.parity;
    overruns_ = overruns;
    breaks_ = counts.brk;
    return word;
}

uint16_t TermiosSerialPort::modem_status() {
    const uint16_t assumed = serial_status::clear_to_send | serial_status::data_set_ready;
    if (!modem_lines_known_) return assumed;
    int lines = 0;
    if (ioctl(descriptor_, TIOCMGET, &lines) != 0) {
        if (!unknown_request(errno)) return 0;
        modem_lines_known_ = false;
        return assumed;
    }
    uint16_t word = 0;
    if (lines & TIOCM_CTS) word |= serial_status::clear_to_send;
    if (lines & TIOCM_DSR) word |= serial_status::data_set_ready;
    if (lines & TIOCM_RI) word |= serial_status::ring_indicator;
    if (lines & TIOCM_CD) word |= serial_status::carrier_detect;
    return word;
}

uint16_t TermiosSerialPort::status() {
    if (descriptor_ < 0) return serial_status::time_out;
    pollfd poll_entry{descriptor_, POLLIN | POLLOUT, 0};
    if (poll(&poll_entry, 1, 0) < 0) return serial_status::time_out;
    if (poll_entry.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // Unplugged, or the far end of the pty closed: the descriptor is of no more use.
        last_error_ = EIO;
        close_device();
        return serial_status::time_out;
    }
    uint16_t word = line_errors() | modem_status();
    if (poll_entry.revents & POLLIN) word |= serial_status::data_ready;
    // Room in the driver's buffer is the holding register; the shift register is empty when
    // everything has left the line.
    if (poll_entry.revents & POLLOUT) word |= serial_status::holding_register_empty;
    bool all_sent = true;
    if (line_status_known_) {
        unsigned int line_status = 0;
        if (ioctl(descriptor_, TIOCSERGETLSR, &line_status) == 0) {
            all_sent = (line_status & TIOCSER_TEMT) != 0;
        } else if (unknown_request(errno)) {
            line_status_known_ = false;
        }
    }
    if (!line_status_known_) {
        int queued = 0;
        if (ioctl(descriptor_, TIOCOUTQ, &queued) == 0) all_sent = queued == 0;
    }
    if (all_sent) word |= serial_status::shift_register_empty;
    return word;
}

uint16_t TermiosSerialPort::send(uint8_t byte) {
    if (descriptor_ < 0) return serial_status::time_out;
    ssize_t written = ::write(descriptor_, &byte, 1);
    if (written == 1) return line_errors();
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
        // EIO: the device went away while we were sending.
        last_error_ = errno;
        close_device();
    }
    return serial_status::time_out;
}

uint16_t TermiosSerialPort::receive(uint8_t& byte) {
    if (descriptor_ < 0) return serial_status::time_out;
    ssize_t got = ::read(descriptor_, &byte, 1);
    if (got == 1) return line_errors();
    if (got < 0 && errno != EAGAIN && errno != EINTR) {
        last_error_ = errno;
        close_device();
    }
    return serial_status::time_out;
}

void TermiosSerialPort::pause() {
    if (descriptor_ < 0) {
        // Nothing to wait on: one clock tick, on the clock that the waits count.
        sleep_milliseconds(55);
        return;
    }
    // No events asked: poll sleeps the time unless the line hangs up meanwhile.
    pollfd poll_entry{descriptor_, 0, 0};
    timespec timeout{0, pause_nanoseconds_};
    ppoll(&poll_entry, 1, &timeout, nullptr);
}
