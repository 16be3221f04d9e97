#pragma once
// The serial ports COM1 and COM2 as the BIOS serial services present them: programmed with a
// parameter byte, one byte sent or received at a time, and a 16-bit status word after every
// operation (line status in the high byte, modem status in the low byte). One implementation
// drives a Linux serial device through termios, one lives in memory for tests.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Bits of the status word.
namespace serial_status {
constexpr uint16_t time_out = 0x8000;
constexpr uint16_t shift_register_empty = 0x4000;
constexpr uint16_t holding_register_empty = 0x2000;
constexpr uint16_t break_detected = 0x1000;
constexpr uint16_t framing_error = 0x0800;
constexpr uint16_t parity_error = 0x0400;
constexpr uint16_t overrun_error = 0x0200;
constexpr uint16_t data_ready = 0x0100;
constexpr uint16_t carrier_detect = 0x0080;
constexpr uint16_t ring_indicator = 0x0040;
constexpr uint16_t data_set_ready = 0x0020;
constexpr uint16_t clear_to_send = 0x0010;
// Any of these after a send or a receive is a port error.
constexpr uint16_t errors = time_out | break_detected | framing_error | parity_error | overrun_error;
// All of these, and no time-out: the plotter may receive.
constexpr uint16_t ready = shift_register_empty | holding_register_empty | data_set_ready | clear_to_send;
}  // namespace serial_status

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Programs the port with a BIOS parameter byte (rate, parity, stop bits, word length),
    // opening the device first when it is not open. Returns the status word.
    virtual uint16_t initialize(uint8_t parameters) = 0;
    virtual uint16_t status() = 0;
    // Sends one byte; the time-out bit says that it could not go.
    virtual uint16_t send(uint8_t byte) = 0;
    // Takes one received byte; the time-out bit says that none was there.
    virtual uint16_t receive(uint8_t& byte) = 0;
    // False while the device is not there: it could not be opened, was unplugged, or the far
    // end of a pty closed. Waiting on such a port cannot help; initialize tries it again.
    virtual bool present() = 0;
    // Waits a moment (a fraction of a character's time on the line) before the status is read
    // again, so that a wait for the plotter does not spin.
    virtual void pause() = 0;
};

// The port behind COM1 (index 0) or COM2 (index 1): the installed one, else the real device.
SerialPort& serial_port(int index);
// Makes port the one behind COM1 or COM2 (null: the real device again). Not owned.
void install_serial_port(int index, SerialPort* port);

// A port in memory: records what was sent and the parameter bytes, delivers scripted bytes
// and status words. With nothing scripted it is a plotter that is always ready.
class MemorySerialPort : public SerialPort {
public:
    uint16_t initialize(uint8_t parameters) override;
    uint16_t status() override;
    uint16_t send(uint8_t byte) override;
    uint16_t receive(uint8_t& byte) override;
    bool present() override { return connected; }
    void pause() override { ++pauses; }

    // Once the bytes sent end with trigger (for example "OH;"), reply becomes receivable.
    // Each answer is given once; several for one trigger are given in turn.
    void answer_after(const std::string& trigger, const std::string& reply);
    void queue_incoming(const std::string& bytes);

    std::string sent;                     // every byte sent, in order
    std::vector<uint8_t> parameter_bytes; // every initialize, in order
    std::deque<uint8_t> incoming;         // bytes waiting to be received
    // Status words for the next status reads, then ready_status; data ready is added while
    // bytes are waiting.
    std::deque<uint16_t> status_script;
    uint16_t ready_status = serial_status::ready;
    // Results of the next sends (a byte is kept only when no error bit is set), then 0.
    std::deque<uint16_t> send_script;
    // Statuses of the next receives, then 0.
    std::deque<uint16_t> receive_script;
    bool connected = true;
    int pauses = 0;
    int status_reads = 0;

private:
    struct Answer {
        std::string trigger;
        std::string reply;
    };
    std::vector<Answer> answers_;
};

// The termios settings of a BIOS parameter byte, for the real port and its tests.
struct SerialSettings {
    long baud = 9600;
    int data_bits = 8;
    char parity = 'N';  // 'N', 'O' or 'E'
    int stop_bits = 1;
};
SerialSettings serial_settings_of(uint8_t parameters);
