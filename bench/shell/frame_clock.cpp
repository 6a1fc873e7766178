/*
 * Stamps each frame swap in the thread that emits the signal and hands out copies of the times, so
 * a reader never walks the vector while it grows.
 */
#include "bench/shell/frame_clock.h"

#include <QQuickWindow>
#include <chrono>

namespace shellbench {

int64_t frameClockNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrameClock::FrameClock(QQuickWindow& window) {
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, this,
        [this] {
            // Read before taking the lock, so that waiting for a reader does not delay the stamp.
            const int64_t now = frameClockNow();
            const std::lock_guard lock(mutex_);
            frames_.push_back(now);
        },
        Qt::DirectConnection);
}

std::vector<int64_t> FrameClock::frames() const {
    const std::lock_guard lock(mutex_);
    return frames_;
}

}  // namespace shellbench
