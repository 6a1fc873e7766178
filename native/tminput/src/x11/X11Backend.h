// Input injection into an X11 display through the XTEST extension.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <span>

#include "native/tminput/src/common/InputBackend.h"
#include "native/tminput/src/common/KeyPlanner.h"
#include "native/tminput/src/x11/CoreKeymap.h"
#include "native/tminput/src/x11/SpareKeycodePool.h"

namespace tminput {

class X11Backend final : public InputBackend {
public:
    X11Backend() = default;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;
    // The connection is left open on purpose (see tminput_exports.cpp).
    ~X11Backend() override = default;

    void mouseInput(int mask, int x, int y) override;
    void keyInput(std::string_view keyJson) override;
    ScreenSize screenSize() override;

private:
    // The connection, opened on first use and kept; null while $DISPLAY cannot be opened.
    Display* connection();
    // The connection when it can inject input (the server has XTEST), else null. Reads the events
    // queued for this connection first, so that keymap changes are noticed.
    Display* injectingConnection();
    void readQueuedEvents();

    ScreenSize rootSize();
    // pointerMapping: the server's pointer mapping (see physicalButtonFor); a move ignores it.
    void perform(const PointerAction& action, std::span<const unsigned char> pointerMapping);
    void perform(const KeyStep& step, const HeldKeys& heldAfter);
    std::optional<KeyCode> keycodeFor(KeySym keysym, const HeldKeys& heldAfter);
    CoreKeymap& keymap();

    Display* display_ = nullptr;
    bool hasXTest_ = false;
    std::optional<CoreKeymap> keymap_;  // reloaded after the server's keymap changed
    std::optional<SpareKeycodePool> spareKeycodes_;
    HeldKeys held_;
};

}  // namespace tminput
