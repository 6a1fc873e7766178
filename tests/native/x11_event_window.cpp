/*
 * Opens a window on its own display connection and turns the input events it receives into lines
 * of text. The constructor sets ready_ only once the window is mapped and has been given the
 * focus. takeEvents() drains the connection through record(), which appends to events_ and, for
 * printable key presses, to typedText_. The lines are handed over and cleared on each take, while
 * the typed text keeps growing. Pointer position and held keys do not come from events but are
 * asked of the server directly.
 */
#include "tests/native/x11_event_window.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>

namespace tminput_test {

namespace {

// Every name brings its own leading space, so the result can be appended to a keysym name as it
// is: Shift with Control gives " shift control", and no modifier gives an empty string.
std::string stateNames(unsigned int state) {
    static constexpr std::pair<unsigned int, const char*> kMasks[] = {
        {ShiftMask, "shift"}, {LockMask, "lock"}, {ControlMask, "control"}, {Mod1Mask, "mod1"},
        {Mod2Mask, "mod2"},   {Mod3Mask, "mod3"}, {Mod4Mask, "mod4"},       {Mod5Mask, "mod5"}};
    std::string names;
    for (const auto& [mask, name] : kMasks) {
        if (state & mask) {
            names += std::string(" ") + name;
        }
    }
    return names;
}

std::string keysymName(KeySym keysym) {
    // XKeysymToString returns null for a keysym without a name, NoSymbol included.
    const char* name = XKeysymToString(keysym);
    return name != nullptr ? name : "NoSymbol";
}

}  // namespace

X11EventWindow::X11EventWindow(int x, int y, unsigned int width, unsigned int height) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        return;
    }
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving, resizing or framing the window, so it covers exactly the
    // requested area.
    attributes.override_redirect = True;
    // StructureNotifyMask is what delivers the MapNotify awaited below.
    attributes.event_mask = StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                            ButtonReleaseMask | KeyPressMask | KeyReleaseMask;
    window_ =
        XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    XFlush(display_);
    // Wait for MapNotify: a bounded wait on the connection, not a sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool mapped = false;
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        // Xlib may already have read events into its own queue, where poll() cannot see them, so
        // the queue is emptied before waiting on the socket.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            mapped = mapped || (event.type == MapNotify && event.xmap.window == window_);
        }
        if (!mapped) {
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            // Waits at most 100 ms at a time so that the deadline is checked again.
            poll(&fd, 1, 100);
        }
    }
    if (!mapped) {
        return;
    }
    // The X server refuses the focus to a window that is not viewable, so this has to follow the
    // mapping. Without the focus, key events could go elsewhere.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    ready_ = true;
}

X11EventWindow::~X11EventWindow() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

std::vector<std::string> X11EventWindow::takeEvents() {
    // False keeps the events that arrive during the round trip in the queue; True would discard
    // them.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        record(event);
    }
    return std::exchange(events_, {});
}

std::vector<std::string> X11EventWindow::takeButtonEvents() {
    std::vector<std::string> buttons;
    // Motion and key lines taken here are dropped and will not be returned by a later
    // takeEvents().
    for (std::string& line : takeEvents()) {
        if (line.starts_with("press ") || line.starts_with("release ")) {
            buttons.push_back(std::move(line));
        }
    }
    return buttons;
}

void X11EventWindow::record(_XEvent& event) {
    switch (event.type) {
        case MappingNotify:
            // Xlib caches the keymap. Without this refresh, a keycode that was just given a new
            // keysym would still be reported under its old one.
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case MotionNotify:
            events_.push_back("motion " + std::to_string(event.xmotion.x_root) + " " +
                              std::to_string(event.xmotion.y_root));
            break;
        case ButtonPress:
        case ButtonRelease:
            events_.push_back(std::string(event.type == ButtonPress ? "press " : "release ") +
                              std::to_string(event.xbutton.button) + " " +
                              std::to_string(event.xbutton.x_root) + " " +
                              std::to_string(event.xbutton.y_root));
            break;
        case KeyPress:
        case KeyRelease: {
            char text[32] = {};
            KeySym keysym = NoSymbol;
            // The length passed leaves the last byte of the buffer zero. The lookup applies the
            // modifiers, so the a key with Shift yields the keysym A and the text "A".
            const int length = XLookupString(&event.xkey, text, sizeof text - 1, &keysym, nullptr);
            if (event.type == KeyRelease) {
                events_.push_back("keyup " + keysymName(keysym));
                break;
            }
            events_.push_back("key " + keysymName(keysym) + stateNames(event.xkey.state));
            // Leaves out control characters such as the 0x03 of Ctrl+C, and the 0x7F of Delete.
            // The cast matters where char is signed: bytes from 0x80 up would otherwise be
            // negative and fail the comparison.
            if (length == 1 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F) {
                typedText_ += text[0];
            }
            break;
        }
        default:
            break;
    }
}

std::pair<int, int> X11EventWindow::pointer() {
    Window root = 0;
    Window child = 0;
    int rootX = -1;
    int rootY = -1;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &windowX,
                  &windowY, &mask);
    return {rootX, rootY};
}

std::vector<std::string> X11EventWindow::heldKeys() {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    std::vector<std::string> held;
    for (int keycode = 0; keycode < 256; ++keycode) {
        // The server answers with one bit per keycode, lowest bit first: keycode 37 is bit 5 of
        // byte 4.
        if (keys[keycode / 8] & (1 << (keycode % 8))) {
            held.push_back(
                keysymName(XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0)));
        }
    }
    return held;
}

}  // namespace tminput_test
