#include "platform/background_writes.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/safe_files.h"

namespace {

// At most 32 blocks (2.3 MB) are made, whatever the size of the drawing; the queue has room
// for all of them and for closes and write-backs besides.
constexpr int block_limit = 32;
constexpr int piece_count = block_limit + 16;
// A sleeping thread is woken once 16 pieces wait, not at every block: a wake-up costs about
// what the writing of a block does.
constexpr int wake_count = 16;

enum class Work { write, write_back, close };

struct Piece {
    std::FILE* stream = nullptr;
    std::size_t length = 0;
    Work work = Work::write;
    unsigned char* bytes = nullptr;  // a block of the pool, back in it once written
    void* buffer = nullptr;          // the closed stream's buffer, released after it
};

struct Failure {
    std::FILE* stream;
    int error;
};

struct Writer {
    std::mutex lock;
    std::condition_variable work_waiting;
    std::condition_variable piece_done;
    Piece pieces[piece_count];
    // The pieces waiting, from first on; the first is being written while count > 0.
    int first = 0;
    int count = 0;
    std::vector<unsigned char*> free_blocks;
    int blocks_made = 0;
    std::vector<Failure> failures;
    // The thread waits until it is woken (or has not been started). A small drawing never
    // needs it: whoever waits for the queue does the work itself.
    bool sleeping = true;
    // The first piece is being done, by the thread or by the program waiting for room: one
    // at a time, in their order.
    bool busy = false;
    bool started = false;
    bool exit_handled = false;
    bool no_thread = false;  // the thread could not be started: the writes are made at once
};

// Never destroyed: the thread waits on it until the process ends.
Writer& writer() {
    static Writer* kept = new Writer;
    return *kept;
}

bool has_failed(const Writer& w, std::FILE* stream) {
    for (const Failure& failure : w.failures)
        if (failure.stream == stream) return true;
    return false;
}

bool start_thread();

// Called with the lock held.
void wake(Writer& w) {
    if (!w.started) {
        w.started = true;
        w.no_thread = !start_thread();
        if (w.no_thread) return;
    }
    w.sleeping = false;
    w.work_waiting.notify_one();
}

int do_piece(const Piece& piece) {
    // Its failure is a failed write: what follows is dropped and the failure reported.
    if (piece.work == Work::write_back) return sync_written_part(piece.stream);
    if (piece.work == Work::close) {
        std::fclose(piece.stream);
        std::free(piece.buffer);
        return 0;
    }
    errno = 0;
    if (fwrite_unlocked(piece.bytes, 1, piece.length, piece.stream) == piece.length) return 0;
    return errno != 0 ? errno : EIO;
}

// Called with the lock held; the piece's block goes back to the pool.
void piece_finished(Writer& w, const Piece& piece, int error) {
    if (error != 0) w.failures.push_back(Failure{piece.stream, error});
    if (piece.bytes != nullptr) w.free_blocks.push_back(piece.bytes);
}

// The first piece waiting, done with the lock let go; nobody else is doing it.
void do_first_piece(Writer& w, std::unique_lock<std::mutex>& hold) {
    w.busy = true;
    Piece piece = w.pieces[w.first];
    bool dropped = piece.work == Work::write && has_failed(w, piece.stream);
    hold.unlock();
    int error = dropped ? 0 : do_piece(piece);
    hold.lock();
    piece_finished(w, piece, error);
    w.first = (w.first + 1) % piece_count;
    --w.count;
    w.busy = false;
    w.piece_done.notify_all();
}

void do_pieces() {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    for (;;) {
        while (w.sleeping || w.busy || w.count == 0) {
            if (w.count == 0) w.sleeping = true;
            w.work_waiting.wait(hold);
        }
        do_first_piece(w, hold);
    }
}

// Called with the lock held, by the program, when it can go on only once a piece is done:
// rather than wait for a thread that may not have a processor yet, it does the next one
// itself when nobody is doing it. The thread, awake, then takes the one after.
void do_or_wait_for_piece(Writer& w, std::unique_lock<std::mutex>& hold) {
    if (w.busy) {
        w.piece_done.wait(hold);
        return;
    }
    do_first_piece(w, hold);
    // An awake thread that found the piece taken waits for this: for the next piece, or to
    // go to sleep when there is none.
    if (!w.sleeping) w.work_waiting.notify_one();
}

// Called with the lock held: returns once the queue is empty.
void empty_queue(Writer& w, std::unique_lock<std::mutex>& hold) {
    while (w.count > 0) do_or_wait_for_piece(w, hold);
}

void finish_all_at_exit() {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    empty_queue(w, hold);
}

// The thread takes no signals: an end or break request reaches the thread that waits for a key.
bool start_thread() {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        std::thread(do_pieces).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

void queue_piece(const Piece& given) {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    // Whatever still waits when the program ends is written before the streams are closed.
    if (!w.exit_handled) {
        w.exit_handled = true;
        std::atexit(finish_all_at_exit);
    }
    if (w.no_thread) {
        // After what waited from before the thread was found missing.
        empty_queue(w, hold);
        bool dropped = given.work == Work::write && has_failed(w, given.stream);
        piece_finished(w, given, dropped ? 0 : do_piece(given));
        return;
    }
    while (w.count == piece_count) do_or_wait_for_piece(w, hold);
    w.pieces[(w.first + w.count) % piece_count] = given;
    ++w.count;
    if (w.sleeping && w.count >= wake_count) wake(w);
}

}  // namespace

unsigned char* background_block() {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    for (;;) {
        if (!w.free_blocks.empty()) {
            unsigned char* block = w.free_blocks.back();
            w.free_blocks.pop_back();
            return block;
        }
        // Past the limit only when none would come back (none is waiting to be written).
        if (w.blocks_made < block_limit || w.count == 0) {
            auto* block = static_cast<unsigned char*>(std::malloc(background_block_size));
            if (block != nullptr) {
                ++w.blocks_made;
                return block;
            }
            // Without memory for another, one of those made comes back once written.
            if (w.count == 0) return nullptr;
        }
        do_or_wait_for_piece(w, hold);
    }
}

void hand_over_in_background(std::FILE* stream, unsigned char* block, std::size_t length) {
    Piece piece;
    piece.stream = stream;
    piece.length = length;
    piece.bytes = block;
    queue_piece(piece);
}

std::size_t write_in_background(std::FILE* stream, const void* bytes, std::size_t length) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    std::size_t queued = 0;
    while (queued < length) {
        std::size_t part = length - queued < background_block_size ? length - queued : background_block_size;
        unsigned char* block = background_block();
        if (block == nullptr) break;
        std::memcpy(block, from + queued, part);
        hand_over_in_background(stream, block, part);
        queued += part;
    }
    return queued;
}

void write_back_in_background(std::FILE* stream) {
    Piece piece;
    piece.stream = stream;
    piece.work = Work::write_back;
    queue_piece(piece);
}

void close_in_background(std::FILE* stream, void* buffer) {
    Piece piece;
    piece.stream = stream;
    piece.work = Work::close;
    piece.buffer = buffer;
    queue_piece(piece);
}

int finish_background_writes(std::FILE* stream) {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    empty_queue(w, hold);
    for (auto failure = w.failures.begin(); failure != w.failures.end(); ++failure) {
        if (failure->stream != stream) continue;
        int error = failure->error;
        w.failures.erase(failure);
        return error;
    }
    return 0;
}

bool background_write_failed(std::FILE* stream) {
    Writer& w = writer();
    std::lock_guard<std::mutex> hold(w.lock);
    return has_failed(w, stream);
}
