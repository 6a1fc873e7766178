/*
 * Times a first picture by comparing grabs of the screen with an earlier copy. copyScreen must run
 * before the program starts; waitForFirstPaint then feeds each new grab to changedShare until
 * enough pixels differ.
 */
#include "bench/startup/first_paint.h"

#include <cstring>
#include <thread>

namespace bench {

ScreenCopy copyScreen(const ScreenFrame& frame) {
    ScreenCopy copy;
    copy.width = frame.width;
    copy.height = frame.height;
    copy.pixels.resize(std::size_t(frame.width) * std::size_t(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        // Copied row by row because stride, in bytes, may be larger than width * 4; the copy has
        // no such gap.
        std::memcpy(copy.pixels.data() + std::size_t(y) * std::size_t(frame.width),
                    frame.bgrx + std::size_t(y) * std::size_t(frame.stride),
                    std::size_t(frame.width) * sizeof(uint32_t));
    }
    return copy;
}

double changedShare(const ScreenCopy& before, const ScreenFrame& frame) {
    // The full share makes waitForFirstPaint accept a resized screen at once; the size check also
    // keeps the division below from dividing by zero.
    if (before.width != frame.width || before.height != frame.height || frame.width <= 0 ||
        frame.height <= 0) {
        return 1.0;
    }
    std::size_t changed = 0;
    for (int y = 0; y < frame.height; ++y) {
        const uint32_t* was = before.pixels.data() + std::size_t(y) * std::size_t(frame.width);
        const auto* row = frame.bgrx + std::size_t(y) * std::size_t(frame.stride);
        for (int x = 0; x < frame.width; ++x) {
            uint32_t now = 0;
            // memcpy, since row points to bytes that need not be aligned for uint32_t.
            std::memcpy(&now, row + std::size_t(x) * sizeof(uint32_t), sizeof(now));
            // The fourth byte is padding: only colour counts.
            changed += ((now ^ was[x]) & 0x00ffffffu) != 0;
        }
    }
    return double(changed) / (double(frame.width) * double(frame.height));
}

std::optional<std::chrono::milliseconds> waitForFirstPaint(
    ScreenGrabber& grabber, const ScreenCopy& before, std::chrono::steady_clock::time_point since,
    std::chrono::milliseconds timeout, double minShare) {
    using Clock = std::chrono::steady_clock;
    // Counted from since, so time spent launching uses up the timeout too.
    const auto deadline = since + timeout;
    while (Clock::now() < deadline) {
        const auto frame = grabber.grab();
        if (!frame) {
            return std::nullopt;
        }
        // With the default 0.05, a 1280 x 800 screen needs 51200 changed pixels, so a small change
        // does not count.
        if (changedShare(before, *frame) >= minShare) {
            // To within one grab (a few milliseconds).
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

}  // namespace bench
