/*
 * Moves bytes from a terminal into buffer_ on a thread of its own and hands them over in batches.
 * run() waits in poll on both the terminal and the eventfd wakeFd_, through which take() and
 * stop() reach the sleeping thread. While the thread runs, mutex_ guards the buffer and the flags;
 * the sizes and ready_ are set before it starts and need no lock. Each ready_ call must be
 * answered by a take(), or no further call comes.
 */
#include "app/session/shell/ShellOutputReader.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace app {

bool ShellOutputReader::start(int terminal, qsizetype capacity, qsizetype readBytes,
                              std::function<void()> ready, QString* error) {
    // An earlier thread must be gone first: the fields below are written without the lock, and
    // assigning to a joinable std::thread terminates the program.
    stop();
    // Both sizes are at least 1. With a capacity of 0 there would never be room, and a read of 0
    // bytes returns 0, which run() takes for the end of file.
    capacity_ = std::max<qsizetype>(1, capacity);
    readBytes_ = std::max<qsizetype>(1, readBytes);
    ready_ = std::move(ready);
    buffer_.clear();
    ended_ = false;
    stopping_ = false;
    paused_ = false;
    announced_ = false;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        if (error) {
            *error = QString::fromLocal8Bit(strerror(errno));
        }
        return false;
    }
    try {
        thread_ = std::thread([this, terminal] { run(terminal); });
    } catch (const std::system_error& failure) {
        close(wakeFd_);
        wakeFd_ = -1;
        if (error) {
            *error = QString::fromLocal8Bit(failure.what());
        }
        return false;
    }
    return true;
}

ShellOutputReader::~ShellOutputReader() {
    stop();
}

ShellOutputReader::Batch ShellOutputReader::take() {
    Batch batch;
    bool resume = false;
    {
        const std::lock_guard lock(mutex_);
        batch.bytes = std::move(buffer_);
        buffer_ = QByteArray();
        batch.ended = ended_;
        // Cleared under the same lock that empties the buffer, so bytes arriving afterwards are
        // announced again.
        announced_ = false;
        resume = paused_;
        paused_ = false;
    }
    // A thread that is not paused already watches the terminal and needs no wake.
    if (resume) {
        wake();
    }
    return batch;
}

// Must not be called from ready_, which runs on the reader's thread: the thread would then join
// itself.
void ShellOutputReader::stop() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }
    // Closed only after the join, because run() uses this descriptor until it returns.
    if (wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
}

void ShellOutputReader::wake() {
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the thread is woken anyway.
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void ShellOutputReader::run(int terminal) {
    QByteArray chunk(readBytes_, Qt::Uninitialized);
    const auto deliver = [this](const char* bytes, qsizetype size, bool ended) {
        bool announce = false;
        {
            const std::lock_guard lock(mutex_);
            buffer_.append(bytes, size);
            ended_ = ended_ || ended;
            announce = !announced_;
            announced_ = true;
        }
        // Called outside the lock, so ready_ may itself call take() without a deadlock.
        if (announce) {
            ready_();
        }
    };
    for (;;) {
        bool room = false;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            // Room is tested before the read, so the buffer can pass its capacity by less than one
            // read: with capacity 100 and reads of 40, 99 waiting bytes can grow to 139.
            room = buffer_.size() < capacity_;
            paused_ = !room;
        }
        if (room) {
            // Read until the terminal is empty before waiting on it again: a busy shell refills
            // it while the last batch is handed over.
            const ssize_t n = read(terminal, chunk.data(), size_t(chunk.size()));
            if (n > 0) {
                deliver(chunk.constData(), n, false);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                // End of file, or EIO once the shell and everything it started have let go
                // of the terminal; an unreadable terminal ends the output the same way.
                deliver(nullptr, 0, true);
                return;
            }
        }
        // poll skips a negative descriptor, so a full buffer waits for a wake alone. A wake sent
        // just before this line is not lost: the eventfd keeps its count and poll returns at once.
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {room ? terminal : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            deliver(nullptr, 0, true);
            return;
        }
        if (fds[0].revents & POLLIN) {
            // Reading sets the counter back to zero; otherwise every later poll would return at
            // once and the loop would spin.
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = read(wakeFd_, &count, sizeof count);
        }
    }
}

}  // namespace app
