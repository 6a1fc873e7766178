/*
 * Watches a display's pointer through the events of one input-only window on a private Xlib
 * connection. The constructor returns once the window is mapped or an error is set; ok() must be
 * true before the other methods use the display. Both waits work alike: empty Xlib's queue, check
 * the deadline, then sleep on the socket. They share that queue and drop what they do not look
 * for, so a wait for motion also swallows button events, and the reverse.
 */
#include "bench/input/host_pointer_watch.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <cmath>
#include <ctime>

namespace bench {

// The clock's starting point is arbitrary and setting the wall clock does not move it, so only
// differences between readings mean something.
double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct HostPointerWatch::Connection {
    Display* display = nullptr;
    Window root = 0;
    Window window = 0;

    // Also cleans up after a constructor that stopped early, hence the two tests. The window goes
    // first, while its connection is still open.
    ~Connection() {
        if (window != 0) {
            XDestroyWindow(display, window);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

HostPointerWatch::HostPointerWatch(const std::string& display)
    : connection_(std::make_unique<Connection>()) {
    Connection& c = *connection_;
    c.display = XOpenDisplay(display.c_str());
    if (c.display == nullptr) {
        error_ = "cannot open display " + display;
        return;
    }
    c.root = DefaultRootWindow(c.display);
    const int screen = DefaultScreen(c.display);
    // Override-redirect: placed and stacked as asked, with no window manager in between. An
    // input-only window draws nothing, so the host's screen (and what it sends) stays as it is.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    // StructureNotifyMask brings the MapNotify that the loop below waits for.
    attributes.event_mask =
        PointerMotionMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    c.window =
        XCreateWindow(c.display, c.root, 0, 0, unsigned(DisplayWidth(c.display, screen)),
                      unsigned(DisplayHeight(c.display, screen)), 0, CopyFromParent, InputOnly,
                      CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(c.display, c.window);
    XEvent event;
    const double deadline = monotonicMs() + 5000;
    while (monotonicMs() < deadline) {
        // Takes only the MapNotify out of the queue and does not block when there is none.
        if (XCheckTypedWindowEvent(c.display, c.window, MapNotify, &event)) {
            return;
        }
        pollfd descriptor{ConnectionNumber(c.display), POLLIN, 0};
        XFlush(c.display);
        poll(&descriptor, 1, 50);
    }
    error_ = "the pointer window on " + display + " was not mapped";
}

// Defined here because the unique_ptr can only delete Connection where the type is complete.
HostPointerWatch::~HostPointerWatch() = default;

bool HostPointerWatch::ok() const {
    return error_.empty();
}

void HostPointerWatch::discardEvents() {
    Display* display = connection_->display;
    // The round trip brings in the events the server has sent so far; False leaves them queued for
    // the loop, which drops them whatever their type.
    XSync(display, False);
    XEvent event;
    while (XPending(display) > 0) {
        XNextEvent(display, &event);
    }
}

std::optional<double> HostPointerWatch::waitForPointerAt(int x, int y, double deadlineMs) {
    Display* display = connection_->display;
    XEvent event;
    while (true) {
        // Events already read off the connection first, then whatever the socket holds.
        while (XEventsQueued(display, QueuedAfterReading) > 0) {
            XNextEvent(display, &event);
            // Root coordinates must match exactly; other events are dropped. The time returned is
            // this process's clock at the reading, not the server's timestamp, so it can be
            // compared with the caller's own monotonicMs().
            if (event.type == MotionNotify && event.xmotion.x_root == x &&
                event.xmotion.y_root == y) {
                return monotonicMs();
            }
        }
        // Checked after the queue is emptied, so an event that has already arrived is found even
        // when the deadline has passed.
        const double remaining = deadlineMs - monotonicMs();
        if (remaining <= 0) {
            return std::nullopt;
        }
        // Sleeps until the server writes: the event is taken the moment it comes.
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        // Splits milliseconds into seconds and nanoseconds: 1250.5 becomes 1 s and 250500000 ns.
        // The remainder keeps the second field below a full second, as ppoll requires.
        const timespec timeout{time_t(remaining / 1000), long(std::fmod(remaining, 1000.0) * 1e6)};
        ppoll(&descriptor, 1, &timeout, nullptr);
    }
}

// Waits out the whole time even after the expected clicks are in, so that surplus ones are
// recorded too.
std::vector<ButtonEvent> HostPointerWatch::buttonEventsUntil(double deadlineMs) {
    Display* display = connection_->display;
    std::vector<ButtonEvent> events;
    XEvent event;
    while (true) {
        while (XEventsQueued(display, QueuedAfterReading) > 0) {
            XNextEvent(display, &event);
            if (event.type == ButtonPress || event.type == ButtonRelease) {
                // Carries the server's timestamp, so a late reading here does not stretch the gap
                // between two presses.
                events.push_back(
                    {event.type == ButtonPress, event.xbutton.button, event.xbutton.time});
            }
        }
        const double remaining = deadlineMs - monotonicMs();
        if (remaining <= 0) {
            return events;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        const timespec timeout{time_t(remaining / 1000), long(std::fmod(remaining, 1000.0) * 1e6)};
        ppoll(&descriptor, 1, &timeout, nullptr);
    }
}

std::optional<std::pair<int, int>> HostPointerWatch::pointer() {
    Connection& c = *connection_;
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // Returns false when the pointer is on another screen of the display, in which case there is
    // no position to give.
    if (!XQueryPointer(c.display, c.root, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask)) {
        return std::nullopt;
    }
    return std::make_pair(rootX, rootY);
}

}  // namespace bench
