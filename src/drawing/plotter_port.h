#pragma once
// The plotter on COM1 or COM2: the port set up from the configuration, every byte sent only
// when the plotter's handshake lines say it may receive, and its replies read line by line.
#include <cstdint>

class SerialPort;

// Installs the port set-up into the configuration load and the plotter's sending into the
// output sink.
void install_plotter_port();

// The BIOS parameter byte of the port fields: rate 0 to 3 (1200 to 9600 baud), parity 0 none,
// 1 odd, 2 even, stop bits 0 one, 1 two, data bits 0 seven, 1 eight.
uint8_t port_parameter_byte(int16_t rate, int16_t parity, int16_t stop_bits, int16_t data_bits);
// The port of the configured output port; null for the parallel ports and PRN.
SerialPort* plotter_port();
// The configured output port's name ("COM1" ... "PRN"), as messages name it.
const char* plotter_port_name();

// Programs the port from the configuration (nothing for Disk or a port above COM2). 1.
int init_port();
int send_char(uint8_t c);
int send_text(const char* text);
// The same on a given port, as the output sink sends a plot.
int send_char_on(SerialPort& port, uint8_t c);
// 1 a byte was read, 0 stop, 8 the user asked to try again.
int receive_char(uint8_t& out);
// Reads one reply ended by CR into buffer (size bytes, the CR's place ends it); 1, 0 or 8.
int receive_line(char* buffer, int size);
// Reads and drops whatever the plotter has sent and nobody asked for.
void discard_received(SerialPort& port);
// 1 when the plotter may receive, 0 when the user gave up or the run was broken off.
int wait_port_ready(SerialPort& port, long ticks);
