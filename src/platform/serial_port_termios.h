#pragma once
// The real serial port: a Linux serial device (or a pty standing in for one) through termios.
#include <termios.h>

#include <string>

#include "platform/serial_port.h"

// A serial device through termios, raw, with the handshake lines read but not enforced by the
// driver: the caller checks them before every byte. The device is named as DOS names it
// ("COM1"); DRAVINOX_COM1 in the environment points it elsewhere.
class TermiosSerialPort : public SerialPort {
public:
    explicit TermiosSerialPort(std::string dos_name);
    ~TermiosSerialPort() override;
    TermiosSerialPort(const TermiosSerialPort&) = delete;
    TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

    uint16_t initialize(uint8_t parameters) override;
    uint16_t status() override;
    uint16_t send(uint8_t byte) override;
    uint16_t receive(uint8_t& byte) override;
    bool present() override { return descriptor_ >= 0; }
    void pause() override;

    // The open descriptor (-1 when none), for tests that read the settings back.
    int descriptor() const { return descriptor_; }
    // errno of the last failed open or set-up, 0 after a good one.
    int last_error() const { return last_error_; }

private:
    bool open_device();
    void close_device();
    uint16_t line_errors();
    uint16_t modem_status();

    std::string dos_name_;
    int descriptor_ = -1;
    int last_error_ = 0;
    long pause_nanoseconds_ = 250000;
    // The driver's error counters at the last look, and which queries the device answers
    // (a pty answers none of the serial ones).
    bool line_status_known_ = true;
    bool modem_lines_known_ = true;
    bool counters_known_ = true;
    int frame_errors_ = 0;
    int parity_errors_ = 0;
    int overruns_ = 0;
    int breaks_ = 0;
};

// The raw termios settings of a BIOS parameter byte, made from the device's current ones.
termios serial_attributes(const termios& current, uint8_t parameters);
