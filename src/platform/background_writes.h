#pragma once
// Blocks written to their streams, and streams closed, by a thread of their own, in the order
// they were given, while the program goes on reading and converting: the copying into the
// system's file cache is a fifth of a large conversion. A stream handed here is touched by
// nothing else until finish_background_writes has been called for it.
#include <cstddef>
#include <cstdio>

// The size of the blocks the thread writes from.
constexpr std::size_t background_block_size = 73728;

// A block of background_block_size bytes to fill and hand over; null when no memory is left
// for one. A few are made and then used again: it may wait until one has been written.
unsigned char* background_block();
// Queues the first length bytes of a block from background_block, which is the thread's from
// now on; returns at once, or once a piece has gone when many wait.
void hand_over_in_background(std::FILE* stream, unsigned char* block, std::size_t length);
// The same with a copy of the bytes: how many were queued, all of them unless memory ran out.
std::size_t write_in_background(std::FILE* stream, const void* bytes, std::size_t length);
// Brings what was written so far to the disk, on the thread (queued behind the blocks before
// it); its failure is a failed write.
void write_back_in_background(std::FILE* stream);
// Closes a stream that was only read, then releases its buffer: the close of a removed work
// file frees its pages in the file cache, a good part of the time of a large conversion.
void close_in_background(std::FILE* stream, void* buffer);
// Waits until everything given for any stream is done. 0, or the errno of the first failed
// write to this stream since the last call for it (the blocks after it were dropped).
int finish_background_writes(std::FILE* stream);
// Whether a write to this stream has failed and not yet been collected by finishing it.
bool background_write_failed(std::FILE* stream);
