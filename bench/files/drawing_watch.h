// Watches a screen while something runs and tells how long it went without a new picture: an
// animation on screen (the file manager's spinner) changes every frame while the window draws,
// so a long gap is a window that stopped drawing.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace filesbench {

class DrawingWatch {
public:
    // display: ":N". Grabs the whole screen every few milliseconds on a thread of its own.
    explicit DrawingWatch(std::string display);
    ~DrawingWatch();
    DrawingWatch(const DrawingWatch&) = delete;
    DrawingWatch& operator=(const DrawingWatch&) = delete;

    // Stops watching; the longest time without a change, in milliseconds (-1 when the screen
    // could not be read).
    double stop();

private:
    void run();

    std::string display_;
    std::atomic<bool> stopping_{false};
    std::atomic<double> longestGapMs_{-1};
    std::thread thread_;
};

}  // namespace filesbench
