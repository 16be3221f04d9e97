#pragma once
// The one way out for the bytes of the HP-GL, AP and CIL writers: the output stream slot (a
// disk file, the port's device for Server output, or the spool of a plot) or the plotter port.
// A failure is reported once, where it is met, and write_output returns 0.
#include <cstddef>
#include <cstdint>

#include "files/file_services.h"

class SerialPort;

// How one byte goes to the plotter port: the plotter layer above installs its sending, with
// the handshake, waits and questions; 1 sent, 0 stopped (reported there). Without it a byte
// goes to the port as it is and a line error stops the output.
struct PortSending {
    int (*send_char)(SerialPort& port, uint8_t byte) = nullptr;
};
extern PortSending port_sending;

// A disk file goes to the disk this many bytes at a time while the drawing is written.
constexpr uint64_t write_back_bytes = 1u << 20;

struct OutputSink {
    StreamSlot* stream = &output_stream;  // the target while no port is set
    SerialPort* port = nullptr;
    uint64_t bytes_written = 0;           // taken by the target since it was set
    uint64_t next_write_back = write_back_bytes;  // bytes_written at which a disk file goes on to the disk
};
extern OutputSink output_sink;

void sink_to_stream(StreamSlot& slot);
void sink_to_port(SerialPort& port);
// 1 when every byte went; 0 after a reported failure (bytes_written tells how many did).
int write_output(const void* bytes, std::size_t count);
// The first count bytes of a block from take_transfer_block, written as write_output writes
// them; the block may be handed on and another given back in its place.
int write_output_block(uint8_t*& block, std::size_t count);
// A writer's waiting bytes, written and then emptied. After a failure (reported once) the
// writer writes nothing more: failed stays set and every later call returns 0.
int write_waiting_output(const void* bytes, std::size_t& length, bool& failed);
