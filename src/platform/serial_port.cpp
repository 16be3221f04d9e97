/*
 * Hands out one of two serial ports, decodes a packed parameter byte into line settings, and
 * implements a port that lives in memory. An installed port takes precedence over the real device,
 * which is created on first use and then kept. The memory port plays back scripted status words
 * and replies and records what is sent to it.
 */
#include "platform/serial_port.h"

#include "platform/serial_port_termios.h"

#include <memory>

namespace {

struct SerialPorts {
    std::unique_ptr<TermiosSerialPort> devices[2];
    // Not owned: an installed port must outlive its use here, and installing null brings the
    // device back.
    SerialPort* installed[2] = {nullptr, nullptr};
};
SerialPorts serial_ports;

const char* const port_names[2] = {"COM1", "COM2"};

// Any index other than 1 means the first port, so the arrays are never read out of range.
int port_index(int index) { return index == 1 ? 1 : 0; }

}  // namespace

SerialPort& serial_port(int index) {
    int i = port_index(index);
    if (serial_ports.installed[i]) return *serial_ports.installed[i];
    if (!serial_ports.devices[i]) serial_ports.devices[i] = std::make_unique<TermiosSerialPort>(port_names[i]);
    return *serial_ports.devices[i];
}

void install_serial_port(int index, SerialPort* port) { serial_ports.installed[port_index(index)] = port; }

SerialSettings serial_settings_of(uint8_t parameters) {
    static const long rates[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
    SerialSettings settings;
    // The top three bits choose the rate. For example, 0xE3 gives rate 7 (9600), parity N, 1 stop
    // bit and 5 + 3 = 8 data bits.
    settings.baud = rates[parameters >> 5];
    // Bit 3 alone is odd parity; bits 4 and 3 together are even; bit 4 alone is none.
    switch ((parameters >> 3) & 3) {
    case 1: settings.parity = 'O'; break;
    case 3: settings.parity = 'E'; break;
    default: settings.parity = 'N'; break;
    }
    settings.stop_bits = (parameters & 4) != 0 ? 2 : 1;
    settings.data_bits = 5 + (parameters & 3);
    return settings;
}

uint16_t MemorySerialPort::initialize(uint8_t parameters) {
    parameter_bytes.push_back(parameters);
    // This counts as a status read and uses up a scripted word if there is one.
    return status();
}

uint16_t MemorySerialPort::status() {
    ++status_reads;
    uint16_t word = ready_status;
    if (!status_script.empty()) {
        word = status_script.front();
        status_script.pop_front();
    }
    // The scripted word is already used up by now, even though a disconnected port replaces it.
    if (!connected) word = serial_status::time_out;
    if (!incoming.empty()) word |= serial_status::data_ready;
    return word;
}

uint16_t MemorySerialPort::send(uint8_t byte) {
    if (!connected) return serial_status::time_out;
    uint16_t result = 0;
    if (!send_script.empty()) {
        result = send_script.front();
        send_script.pop_front();
    }
    // A scripted error means the byte was not sent: it is not recorded and sets off no answer.
    if ((result & serial_status::errors) != 0) return result;
    sent.push_back(static_cast<char>(byte));
    // The first answer waiting for this trigger is given, once.
    for (auto answer = answers_.begin(); answer != answers_.end(); ++answer) {
        const std::string& trigger = answer->trigger;
        // The trigger is compared with the end of everything sent so far, so it may have arrived
        // over many calls.
        if (sent.size() >= trigger.size() && sent.compare(sent.size() - trigger.size(), trigger.size(), trigger) == 0) {
            queue_incoming(answer->reply);
            // The reply is queued before this because erasing ends the iterator's validity, which
            // is also why the loop stops.
            answers_.erase(answer);
            break;
        }
    }
    return result;
}

uint16_t MemorySerialPort::receive(uint8_t& byte) {
    // On a time-out, byte is left unchanged and no scripted result is used up.
    if (!connected || incoming.empty()) return serial_status::time_out;
    uint16_t result = 0;
    if (!receive_script.empty()) {
        result = receive_script.front();
        receive_script.pop_front();
    }
    // The byte is delivered even when the scripted result carries error bits.
    byte = incoming.front();
    incoming.pop_front();
    return result;
}

void MemorySerialPort::answer_after(const std::string& trigger, const std::string& reply) {
    answers_.push_back(Answer{trigger, reply});
}

void MemorySerialPort::queue_incoming(const std::string& bytes) {
    for (char c : bytes) incoming.push_back(static_cast<uint8_t>(c));
}
