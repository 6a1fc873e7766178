/*
 * Compares each grabbed picture of the screen with the last different one and keeps the longest
 * time they stayed equal. A thread started by the constructor does the grabbing; the result and
 * the stop flag are atomics shared with the caller.
 */
#include "bench/files/drawing_watch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/video/x_screen_grabber.h"

namespace filesbench {

DrawingWatch::DrawingWatch(std::string display)
    : display_(std::move(display)), thread_([this] { run(); }) {}

DrawingWatch::~DrawingWatch() {
    stop();
}

double DrawingWatch::stop() {
    stopping_ = true;
    // The destructor calls this again after an explicit stop; the thread is then no longer
    // joinable and the result stays the same.
    if (thread_.joinable()) {
        thread_.join();
    }
    return longestGapMs_;
}

void DrawingWatch::run() {
    using Clock = std::chrono::steady_clock;
    bench::XScreenGrabber grabber(display_);
    if (!grabber.ok()) {
        return;
    }
    std::vector<uint8_t> previous;
    Clock::time_point lastChange = Clock::now();
    double longest = 0;
    while (!stopping_) {
        const auto frame = grabber.grab();
        const Clock::time_point now = Clock::now();
        if (frame) {
            const size_t bytes = size_t(frame->stride) * size_t(frame->height);
            // The first picture differs in size from the empty buffer, so it counts as a change
            // and starts the clock.
            if (previous.size() != bytes || std::memcmp(previous.data(), frame->bgrx, bytes) != 0) {
                previous.assign(frame->bgrx, frame->bgrx + bytes);
                lastChange = now;
            }
            const double gap = std::chrono::duration<double, std::milli>(now - lastChange).count();
            longest = std::max(longest, gap);
            longestGapMs_ = longest;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace filesbench
