/*
 * Keeps one block of the input file in memory and works out file positions from what is left in
 * it; take_input_byte compares no streams, so bytes left from an earlier input are handed out
 * until they are forgotten.
 */
#include "files/input_bytes.h"

#include "files/file_services.h"

InputBytes input_bytes;

int refill_input_bytes() {
    InputBytes& bytes = input_bytes;
    std::FILE* stream = input_stream.stream;
    if (stream == nullptr) return EOF;
    if (stream != bytes.stream) forget_input_bytes();
    bytes.stream = stream;
    std::size_t count = std::fread(bytes.block, 1, input_block_size, stream);
    bytes.next = bytes.block;
    bytes.end = bytes.block + count;
    if (count == 0) return EOF;
    return *bytes.next++;
}

long input_position() {
    const InputBytes& bytes = input_bytes;
    long position = stream_position(input_stream);
    if (position < 0 || bytes.stream != input_stream.stream) return position;
    // The stream stands behind the whole block, so untaken bytes are subtracted: 65536 read and
    // 100 taken gives 65536 - 65436 = 100.
    return position - static_cast<long>(bytes.end - bytes.next);
}

void forget_input_bytes() {
    input_bytes.next = nullptr;
    input_bytes.end = nullptr;
    input_bytes.stream = nullptr;
}
