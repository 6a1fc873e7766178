// tm_pattern_clock: shows the wall clock (CLOCK_REALTIME, ms since the epoch) as the time pattern
// in a borderless window on top of an X display, redrawn every millisecond, until killed; SIGTERM
// ends it with exit status 0 (the X server frees its window).
//
//   tm_pattern_clock [--display :N] [--geometry WxH+X+Y] [--cell PIXELS] [--value N]
//
// --value shows a fixed value instead of the clock. The pattern sits in the window's top-left
// corner; the rest of a larger window is white.
//
// Each millisecond only the cells that change are redrawn, and all of them in one request (an
// XOR fill), so the X server never shows a half-drawn value and the redraw costs next to nothing.
// Once a second, and whenever the window is exposed, the whole pattern is put again as one
// bitmap, in case anything drew over it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>
#include <cerrno>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "bench/video/time_pattern.h"

namespace {

using namespace bench::pattern;

struct Options {
    std::string display;
    int cell = kDefaultCell;
    std::optional<uint64_t> value;
    int x = 0, y = 0, width = 0, height = 0;  // 0: the pattern's own size
};

void usage() {
    std::fprintf(stderr,
                 "usage: tm_pattern_clock [--display :N] [--geometry WxH+X+Y] [--cell PIXELS] "
                 "[--value N]\n");
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const char* text = argv[++i];
        if (name == "--display") {
            options.display = text;
        } else if (name == "--cell") {
            options.cell = std::atoi(text);
        } else if (name == "--value") {
            options.value = std::strtoull(text, nullptr, 10);
        } else if (name == "--geometry") {
            if (std::sscanf(text, "%dx%d+%d+%d", &options.width, &options.height, &options.x,
                            &options.y) != 4) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (options.cell < 1) {
        return std::nullopt;
    }
    return options;
}

int64_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Sleeps until just past the next full millisecond of the wall clock.
void sleepToNextMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec wake{now.tv_sec, (now.tv_nsec / 1000000 + 1) * 1000000 + 20000};
    if (wake.tv_nsec >= 1000000000) {
        wake.tv_sec += 1;
        wake.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
}

class PatternWindow {
public:
    PatternWindow(Display* display, const Options& options)
        : display_(display), cell_(options.cell) {
        const int screen = DefaultScreen(display);
        const bench::PatternSize size = bench::timePatternSize(cell_);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(display, screen);
        attributes.event_mask = ExposureMask;
        window_ = XCreateWindow(display, RootWindow(display, screen), options.x, options.y,
                                unsigned(options.width > 0 ? options.width : size.width),
                                unsigned(options.height > 0 ? options.height : size.height), 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XStoreName(display, window_, "tm_pattern_clock");
        XGCValues values{};
        values.foreground = BlackPixel(display, screen);
        values.background = WhitePixel(display, screen);
        gc_ = XCreateGC(display, window_, GCForeground | GCBackground, &values);
        // Inverts whatever is under it: black and white swap.
        values.function = GXxor;
        values.foreground = BlackPixel(display, screen) ^ WhitePixel(display, screen);
        flipGc_ = XCreateGC(display, window_, GCFunction | GCForeground, &values);
        bitmap_ = XCreateImage(display, DefaultVisual(display, screen), 1, XYBitmap, 0, nullptr,
                               unsigned(size.width), unsigned(size.height), 8, 0);
        bitmap_->data =
            static_cast<char*>(std::calloc(size_t(bitmap_->bytes_per_line), size_t(size.height)));
        XMapRaised(display, window_);
    }

    ~PatternWindow() {
        XDestroyImage(bitmap_);  // frees the data too
        XFreeGC(display_, gc_);
        XFreeGC(display_, flipGc_);
        XDestroyWindow(display_, window_);
    }

    // The whole pattern in one request.
    void drawAll(uint64_t value) {
        cells_ = bench::timePatternCells(value);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const unsigned long pixel = cells_[row * kColumns + column] ? 1 : 0;
                for (int y = row * cell_; y < (row + 1) * cell_; ++y) {
                    for (int x = column * cell_; x < (column + 1) * cell_; ++x) {
                        XPutPixel(bitmap_, x, y, pixel);
                    }
                }
            }
        }
        XPutImage(display_, window_, gc_, bitmap_, 0, 0, 0, 0, unsigned(bitmap_->width),
                  unsigned(bitmap_->height));
        drawn_ = value;
    }

    // Only the cells that differ from what is on the window, in one request.
    void update(uint64_t value) {
        if (!drawn_) {
            drawAll(value);
            return;
        }
        const bench::PatternCells next = bench::timePatternCells(value);
        flips_.clear();
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const int index = row * kColumns + column;
                if (next[index] != cells_[index]) {
                    flips_.push_back(XRectangle{short(column * cell_), short(row * cell_),
                                                (unsigned short)cell_, (unsigned short)cell_});
                }
            }
        }
        if (!flips_.empty()) {
            XFillRectangles(display_, window_, flipGc_, flips_.data(), int(flips_.size()));
        }
        cells_ = next;
        drawn_ = value;
    }

    // Handles the queued events; true when the window needs a full redraw.
    bool exposed() {
        bool exposed = false;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            exposed = exposed || event.type == Expose;
        }
        return exposed;
    }

    void raise() { XRaiseWindow(display_, window_); }

private:
    Display* display_;
    int cell_;
    Window window_ = 0;
    GC gc_ = nullptr;
    GC flipGc_ = nullptr;
    XImage* bitmap_ = nullptr;
    bench::PatternCells cells_{};
    std::optional<uint64_t> drawn_;
    std::vector<XRectangle> flips_;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, [](int) { _exit(0); });
    const auto options = parseOptions(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    Display* display = XOpenDisplay(options->display.empty() ? nullptr : options->display.c_str());
    if (display == nullptr) {
        std::fprintf(stderr, "tm_pattern_clock: cannot open the display\n");
        return 1;
    }
    // Runs until killed; when the display goes away, Xlib's I/O error handler ends the program.
    PatternWindow window(display, *options);
    int64_t lastRefresh = 0;
    int64_t lastRaise = 0;
    while (true) {
        const int64_t now = nowMs();
        const uint64_t value = options->value.value_or(uint64_t(now));
        if (window.exposed() || now - lastRefresh >= 1000) {
            window.drawAll(value);
            lastRefresh = now;
        } else {
            window.update(value);
        }
        // Windows mapped later (the app's own) must not cover the pattern.
        if (now - lastRaise >= 250) {
            window.raise();
            lastRaise = now;
        }
        XFlush(display);
        if (options->value) {
            timespec pause{0, 50 * 1000000};
            nanosleep(&pause, nullptr);
        } else {
            sleepToNextMs();
        }
    }
}
