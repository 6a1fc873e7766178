// When a program's first picture reaches the screen: the share of the screen's pixels that
// differ from what it showed before the program started.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "bench/video/screen_grabber.h"

namespace bench {

// A copy of a grabbed screen, to compare later grabs with.
struct ScreenCopy {
    std::vector<uint32_t> pixels;  // BGRX words, row by row, without padding
    int width = 0;
    int height = 0;
};

ScreenCopy copyScreen(const ScreenFrame& frame);

// The share (0..1) of pixels of frame that differ from before; 1 when the sizes differ.
double changedShare(const ScreenCopy& before, const ScreenFrame& frame);

// Grabs until at least minShare of the screen differs from before; the time that took from
// `since`, or nothing when the timeout came first or a grab failed.
std::optional<std::chrono::milliseconds> waitForFirstPaint(
    ScreenGrabber& grabber, const ScreenCopy& before, std::chrono::steady_clock::time_point since,
    std::chrono::milliseconds timeout, double minShare = 0.05);

}  // namespace bench
