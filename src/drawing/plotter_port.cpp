// Sending to and receiving from a plotter on a serial port, as the BIOS serial services allow
// it: one byte at a time, each after the plotter's handshake lines say it may receive, with
// the waits counted in clock ticks and the questions the operator answers.
#include "drawing/plotter_port.h"

#include <cstring>
#include <string>

#include "config/configuration.h"
#include "drawing/run_hooks.h"
#include "files/output_sink.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace {

constexpr int16_t last_serial_port = 1;  // COM2
constexpr uint32_t receive_ticks = 80;   // about 4.4 seconds for each byte of a reply
constexpr int port_name_messages = 62;   // "COM1" ... "PRN" by output_port
constexpr uint8_t carriage_return = 13;

struct PlotterPortState {
    bool programmed = false;
    uint8_t parameters = 0;  // the byte the port was last programmed with
};
PlotterPortState port_state;

bool serial_output_port() {
    int16_t port = live_configuration.output_port;
    return port >= 0 && port <= last_serial_port;
}

std::string status_subject(uint16_t status) { return text_format("status=%x", static_cast<unsigned>(status)); }

// A port that has gone (unplugged, or never there) is opened again with its last settings.
void try_to_reopen(SerialPort& port) {
    const Configuration& c = live_configuration;
    uint8_t parameters = port_state.programmed
                             ? port_state.parameters
                             : port_parameter_byte(c.port_rate, c.port_parity, c.port_stop_bits, c.port_data_bits);
    port.initialize(parameters);
}

bool ready(uint16_t status) {
    return (status & serial_status::ready) == serial_status::ready && (status & serial_status::time_out) == 0;
}

// The parallel ports and PRN have no handshake lines to wait on.
int report_no_port() { return report_message(plotter_port_name(), message_text(219), report_error); }

}  // namespace

void install_plotter_port() {
    port_setup.init_port = init_port;
    port_sending.send_char = send_char_on;
}

uint8_t port_parameter_byte(int16_t rate, int16_t parity, int16_t stop_bits, int16_t data_bits) {
    static const uint8_t parity_bits[3] = {0, 1, 3};  // none, odd, even
    unsigned byte = static_cast<unsigned>((rate + 4) & 7) << 5;
    byte |= static_cast<unsigned>(parity_bits[parity >= 0 && parity <= 2 ? parity : 0]) << 3;
    if (stop_bits == 1) byte |= 4;
    byte |= data_bits == 1 ? 3 : 2;
    return static_cast<uint8_t>(byte);
}

SerialPort* plotter_port() {
    if (!serial_output_port()) return nullptr;
    return &serial_port(live_configuration.output_port);
}

const char* plotter_port_name() {
    int16_t port = live_configuration.output_port;
    return message_text(port_name_messages + (port >= 0 && port <= 5 ? port : 0));
}

int init_port() {
    const Configuration& c = live_configuration;
    if (c.output_device == device_disk || !serial_output_port()) return 1;
    uint8_t parameters = port_parameter_byte(c.port_rate, c.port_parity, c.port_stop_bits, c.port_data_bits);
    SerialPort& port = serial_port(c.output_port);
    port.status();
    port.initialize(parameters);
    port_state.programmed = true;
    port_state.parameters = parameters;
    return 1;
}

int wait_port_ready(SerialPort& port, long ticks) {
    // A port that is not there is not waited for until the operator has asked to try again:
    // then it is looked for during the whole wait, for the time it takes to plug it back in.
    bool keep_looking = false;
    for (;;) {
        uint32_t start = bios_ticks();
        for (;;) {
            if (!port.present()) try_to_reopen(port);
            if (port.present() && ready(port.status())) return 1;
            uint32_t now = bios_ticks();
            if (!check_progress()) return 0;
            if (!port.present() && !keep_looking) break;
            if (static_cast<long>(ticks_elapsed(start, now)) > ticks) break;
            port.pause();
        }
        const char* subject = port.present() ? nullptr : plotter_port_name();
        if (report_message(subject, message_text(217), report_question) != answer_yes) return 0;
        keep_looking = true;
        discard_received(port);
    }
}

int send_char_on(SerialPort& port, uint8_t c) {
    long ticks = program_state.activity == activity_conversion_run ? 1000 : 10;
    for (;;) {
        if (!wait_port_ready(port, ticks)) return 0;
        uint16_t status = port.send(c);
        if ((status & serial_status::errors) == 0) return 1;
        if (status & serial_status::time_out) continue;
        std::string subject = status_subject(status);
        if (report_message(subject.c_str(), message_text(219), report_question) != answer_yes) return 0;
    }
}

int send_char(uint8_t c) {
    SerialPort* port = plotter_port();
    if (!port) return report_no_port();
    return send_char_on(*port, c);
}

int send_text(const char* text) {
    for (const char* p = text; *p; ++p)
        if (!send_char(static_cast<uint8_t>(*p))) return 0;
    return 1;
}

int receive_char(uint8_t& out) {
    SerialPort* port = plotter_port();
    if (!port) return report_no_port();
    uint32_t start = bios_ticks();
    while (ticks_elapsed(start, bios_ticks()) < receive_ticks) {
        if (!port->present()) try_to_reopen(*port);
        if (port->status() & serial_status::data_ready) {
            uint8_t byte = 0;
            uint16_t status = port->receive(byte);
            if (status & serial_status::errors) {
                std::string subject = status_subject(status);
                return report_message(subject.c_str(), message_text(219), report_error);
            }
            out = byte;
            return 1;
        }
        port->pause();
    }
    return report_message(nullptr, message_text(217), report_question) == answer_yes ? 8 : 0;
}

int receive_line(char* buffer, int size) {
    SerialPort* port = plotter_port();
    if (!port) return report_no_port();
    port->status();
    int i = 0;
    while (i < size) {
        uint8_t byte = 0;
        int result = receive_char(byte);
        if (result != 1) return result;
        if (byte != carriage_return) {
            buffer[i++] = static_cast<char>(byte);
        } else if (i > 0) {
            buffer[i] = '\0';
            return 1;
        }
        // A CR before any character is dropped: its place takes the next byte.
    }
    return report_message(nullptr, message_text(218), report_error);
}

void discard_received(SerialPort& port) {
    // Bounded: a line that chatters without end must not keep the wait from asking again.
    for (int i = 0; i < 65536 && port.present() && (port.status() & serial_status::data_ready); ++i) {
        uint8_t byte = 0;
        port.receive(byte);
    }
}
