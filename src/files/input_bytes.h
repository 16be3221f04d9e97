#pragma once
// The bytes of the run's input file, read in large blocks into a buffer of their own: the
// readers take them one at a time from memory, with one byte of push-back, rather than through
// the stream's locked calls. The place of the next byte in the file is known at any time, for
// the reports that name a place in the input.
#include <cstddef>
#include <cstdio>

constexpr std::size_t input_block_size = 65536;

struct InputBytes {
    const unsigned char* next = nullptr;  // the next byte to take
    const unsigned char* end = nullptr;   // the end of the bytes read
    std::FILE* stream = nullptr;          // the stream they came from
    unsigned char block[input_block_size] = {};
};
extern InputBytes input_bytes;

// Reads the next block of the input stream and takes its first byte; EOF at the end of the
// input or when no input is open.
int refill_input_bytes();

inline int take_input_byte() {
    if (input_bytes.next != input_bytes.end) return *input_bytes.next++;
    return refill_input_bytes();
}

// Gives back the byte taken last, to be taken again.
inline void put_back_input_byte(int c) {
    if (c != EOF && input_bytes.next != nullptr && input_bytes.next != input_bytes.block) {
        --input_bytes.next;
    }
}

// The position in the input file of the next byte to take; -1 when it has none.
long input_position();
// Drops the bytes read: their stream is closed, or another stands in its slot.
void forget_input_bytes();
