// A window on $DISPLAY, on a connection of the test's own, that records the pointer, button and key
// events it receives: what an application on the host would see of injected input.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Xlib's types, declared here so that this header can sit beside Qt headers (Xlib's macros such as
// Bool and Status clash with Qt's names).
struct _XDisplay;
union _XEvent;

namespace tminput_test {

class X11EventWindow {
public:
    // Maps the window at the given place, waits until it is mapped and gives it the input focus.
    X11EventWindow(int x, int y, unsigned int width, unsigned int height);
    ~X11EventWindow();
    X11EventWindow(const X11EventWindow&) = delete;
    X11EventWindow& operator=(const X11EventWindow&) = delete;

    bool ready() const { return ready_; }

    // The events received since the last call, one line each:
    //   "motion <x> <y>", "press <button> <x> <y>", "release <button> <x> <y>" (root coordinates),
    //   "key <keysym>[ <modifier>...]" (the keysym with the state applied, as an application reads
    //   it; the modifiers of the state: shift, lock, control, mod1..mod5), "keyup <keysym>".
    // A round trip to the server first: everything the server did before it (for instance the
    // events of another client's completed XTEST requests) is in the answer.
    std::vector<std::string> takeEvents();
    // Only the button lines of takeEvents().
    std::vector<std::string> takeButtonEvents();

    // The text the key presses typed so far.
    const std::string& typedText() const { return typedText_; }

    std::pair<int, int> pointer();
    // The keys down on the keyboard, as the unshifted keysym names of their keycodes.
    std::vector<std::string> heldKeys();

private:
    void record(_XEvent& event);

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;  // Window
    bool ready_ = false;
    std::vector<std::string> events_;
    std::string typedText_;
};

}  // namespace tminput_test
