// The moments a window put a new frame on the screen, on the monotonic clock that
// frameClockNow() reads. Frames are swapped on the render thread of a threaded render loop: the
// times are kept under a lock.
#pragma once

#include <QObject>
#include <cstdint>
#include <mutex>
#include <vector>

class QQuickWindow;

namespace shellbench {

// Nanoseconds on the monotonic clock.
int64_t frameClockNow();

class FrameClock : public QObject {
    Q_OBJECT
public:
    explicit FrameClock(QQuickWindow& window);

    std::vector<int64_t> frames() const;

private:
    mutable std::mutex mutex_;
    std::vector<int64_t> frames_;
};

}  // namespace shellbench
