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

// 32 blocks of 64 KB wait at most: 2 MB, whatever the size of the drawing.
constexpr std::size_t piece_size = 65536;
constexpr int piece_count = 32;
// A sleeping thread is woken once half of them wait, not at every block: a wake-up costs
// about what the writing of a block does.
constexpr int wake_count = piece_count / 2;

enum class Work { write, write_back, close };

struct Piece {
    std::FILE* stream = nullptr;
    std::size_t length = 0;
    Work work = Work::write;
    unsigned char* bytes = nullptr;
    void* buffer = nullptr;  // the closed stream's buffer, released after it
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
    std::vector<Failure> failures;
    bool sleeping = false;
    bool started = false;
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

// Called with the lock held.
void wake(Writer& w) {
    w.sleeping = false;
    w.work_waiting.notify_one();
}

int write_piece(const Piece& piece) {
    if (piece.work == Work::write_back) {
        start_writing_back(piece.stream);
        return 0;
    }
    if (piece.work == Work::close) {
        std::fclose(piece.stream);
        std::free(piece.buffer);
        return 0;
    }
    errno = 0;
    if (fwrite_unlocked(piece.bytes, 1, piece.length, piece.stream) == piece.length) return 0;
    return errno != 0 ? errno : EIO;
}

void write_pieces() {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    for (;;) {
        if (w.count == 0) {
            w.sleeping = true;
            w.work_waiting.wait(hold, [&w] { return w.count > 0 && !w.sleeping; });
        }
        Piece piece = w.pieces[w.first];
        bool dropped = piece.work != Work::close && has_failed(w, piece.stream);
        hold.unlock();
        int error = dropped ? 0 : write_piece(piece);
        hold.lock();
        if (error != 0) w.failures.push_back(Failure{piece.stream, error});
        w.first = (w.first + 1) % piece_count;
        --w.count;
        w.piece_done.notify_all();
    }
}

void finish_all_at_exit() {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    if (w.sleeping && w.count > 0) wake(w);
    w.piece_done.wait(hold, [&w] { return w.count == 0; });
}

// The thread takes no signals: an end or break request reaches the thread that waits for a key.
bool start_thread(Writer& w) {
    for (Piece& piece : w.pieces) {
        piece.bytes = static_cast<unsigned char*>(std::malloc(piece_size));
        if (piece.bytes == nullptr) return false;
    }
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        std::thread(write_pieces).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // Whatever still waits when the program ends is written before the streams are closed.
    if (started) std::atexit(finish_all_at_exit);
    return started;
}

void queue_piece(std::FILE* stream, const unsigned char* bytes, std::size_t length, Work work, void* buffer) {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    if (!w.started) {
        w.started = true;
        w.no_thread = !start_thread(w);
    }
    if (w.no_thread) {
        if (work != Work::close && has_failed(w, stream)) return;
        Piece piece{stream, length, work, const_cast<unsigned char*>(bytes), buffer};
        int error = write_piece(piece);
        if (error != 0) w.failures.push_back(Failure{stream, error});
        return;
    }
    w.piece_done.wait(hold, [&w] { return w.count < piece_count; });
    Piece& piece = w.pieces[(w.first + w.count) % piece_count];
    piece.stream = stream;
    piece.length = length;
    piece.work = work;
    piece.buffer = buffer;
    if (length != 0) std::memcpy(piece.bytes, bytes, length);
    ++w.count;
    if (w.sleeping && w.count >= wake_count) wake(w);
}

}  // namespace

void write_in_background(std::FILE* stream, const void* bytes, std::size_t length) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (length > 0) {
        std::size_t piece = length < piece_size ? length : piece_size;
        queue_piece(stream, from, piece, Work::write, nullptr);
        from += piece;
        length -= piece;
    }
}

void write_back_in_background(std::FILE* stream) { queue_piece(stream, nullptr, 0, Work::write_back, nullptr); }

void close_in_background(std::FILE* stream, void* buffer) { queue_piece(stream, nullptr, 0, Work::close, buffer); }

int finish_background_writes(std::FILE* stream) {
    Writer& w = writer();
    std::unique_lock<std::mutex> hold(w.lock);
    if (w.sleeping && w.count > 0) wake(w);
    w.piece_done.wait(hold, [&w] { return w.count == 0; });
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
