// The newest decoded frame of one remote video track, shared between the decoder's streaming
// thread (which stores frames) and the UI thread (which shows them). Only the newest frame is
// kept: a frame that the UI has not taken before the next one arrives is dropped, so a slow UI
// never shows old pictures.
#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace mediaplugin {

class VideoFrameSlot {
public:
    // Streaming thread. True when the UI has to be told: no notice is pending yet.
    bool store(QImage frame);
    // UI thread: the newest frame; the next stored frame raises a new notice.
    QImage take();
    // The newest frame without touching the notice (UI thread).
    QImage latest() const;
    // Frames decoded so far.
    std::uint64_t frameCount() const { return frames_.load(); }

    // Whether a shown item watches the track. Any thread: the receiver drops its decoded pictures
    // before they are converted while nobody watches.
    bool watched() const { return watched_.load(std::memory_order_relaxed); }
    void setWatched(bool on) { watched_.store(on, std::memory_order_relaxed); }

private:
    mutable std::mutex mutex_;
    QImage frame_;
    bool noticePending_ = false;
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<bool> watched_{false};
};

}  // namespace mediaplugin
