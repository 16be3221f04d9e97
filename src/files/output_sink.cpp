/*
 * Sends finished output bytes either to a stream slot or, while a port is set, to the port one
 * byte at a time. The port is tested first in both write functions, so a target must be chosen
 * before writing, and choosing a stream clears the port. Both paths add to the same byte count,
 * which for streams also decides when written data is pushed on to the disk.
 */
#include "files/output_sink.h"

#include <cstdio>

#include "platform/serial_port.h"

PortSending port_sending;
OutputSink output_sink;

namespace {

int send_plainly(SerialPort& port, uint8_t byte) {
    uint16_t status = port.send(byte);
    if ((status & serial_status::errors) == 0) return 1;
    char subject[24];
    std::snprintf(subject, sizeof subject, "status=%x", static_cast<unsigned>(status));
    file_failure_reporting.report_message_number(subject, 219);
    return 0;
}

int write_to_port(SerialPort& port, const uint8_t* bytes, std::size_t count) {
    int (*send_char)(SerialPort&, uint8_t) = port_sending.send_char ? port_sending.send_char : send_plainly;
    for (std::size_t i = 0; i < count; ++i) {
        if (!send_char(port, bytes[i])) return 0;
        // Counted byte by byte, so after a stop the total still tells how many bytes went out.
        ++output_sink.bytes_written;
    }
    return 1;
}

}  // namespace

void sink_to_stream(StreamSlot& slot) {
    output_sink.stream = &slot;
    output_sink.port = nullptr;
    output_sink.bytes_written = 0;
    output_sink.next_write_back = write_back_bytes;
}

void sink_to_port(SerialPort& port) {
    output_sink.port = &port;
    output_sink.bytes_written = 0;
}

namespace {

// A disk file goes to the disk a part at a time while the drawing is written, rather than all
// at once when it is put in place.
void count_written(std::size_t count) {
    output_sink.bytes_written += count;
    if (output_sink.bytes_written >= output_sink.next_write_back) {
        // The next mark is set from the total reached, not from the old mark: a write that brings
        // it to 1500000 moves the mark to 2548576, so one large write starts one write-back.
        output_sink.next_write_back = output_sink.bytes_written + write_back_bytes;
        write_back_replacement(*output_sink.stream);
    }
}

}  // namespace

int write_output_block(uint8_t*& block, std::size_t count) {
    if (output_sink.port) return write_to_port(*output_sink.port, block, count);
    // The block pointer may be exchanged here, so the caller must go on with the one it gets back.
    if (!write_whole_block(block, count, *output_sink.stream)) return 0;
    count_written(count);
    return 1;
}

int write_output(const void* bytes, std::size_t count) {
    if (output_sink.port) return write_to_port(*output_sink.port, static_cast<const uint8_t*>(bytes), count);
    if (!write_block(bytes, 1, count, *output_sink.stream)) return 0;
    count_written(count);
    return 1;
}

int write_waiting_output(const void* bytes, std::size_t& length, bool& failed) {
    if (failed) return 0;
    std::size_t count = length;
    // Emptied before the write, so the bytes are dropped even when it fails and can't be sent
    // twice.
    length = 0;
    if (count == 0 || write_output(bytes, count)) return 1;
    failed = true;
    return 0;
}
