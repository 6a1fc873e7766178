/*
 * Drives the pointer through XTEST requests on a private X connection; windowOrigin, moveTo and
 * click use the display unchecked, so a caller must see ok() return true first.
 */
#include "bench/input/xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace bench {

struct XTestPointer::Connection {
    Display* display = nullptr;

    // The display stays null when opening it failed, and XCloseDisplay must not be given a null
    // pointer.
    ~Connection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

XTestPointer::XTestPointer(const std::string& display)
    : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(display.c_str());
    if (connection_->display == nullptr) {
        error_ = "cannot open display " + display;
        return;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection_->display, &eventBase, &errorBase, &major, &minor)) {
        error_ = "display " + display + " has no XTEST";
    }
}

// Defined here because unique_ptr needs the complete Connection type to delete it.
XTestPointer::~XTestPointer() = default;

bool XTestPointer::ok() const {
    return error_.empty();
}

std::optional<std::pair<int, int>> XTestPointer::windowOrigin(unsigned long window) {
    Display* display = connection_->display;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The window's own point (0, 0) translated to the root window is its origin; the call returns
    // false when the two are on different screens.
    if (!XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y,
                               &child)) {
        return std::nullopt;
    }
    return std::make_pair(x, y);
}

void XTestPointer::moveTo(int x, int y) {
    Display* display = connection_->display;
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    // Xlib buffers requests, so without the flush the move could stay in the client.
    XFlush(display);
}

void XTestPointer::click(unsigned int button, int count, int gapMs) {
    Display* display = connection_->display;
    for (int i = 0; i < count; ++i) {
        // The pause falls only between clicks: count 3 with gapMs 100 sleeps twice, 200 ms in all.
        if (i > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
    }
}

}  // namespace bench
