#include "native/tminput/src/x11/X11Backend.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "native/tminput/src/common/KeyCommand.h"
#include "native/tminput/src/x11/X11Buttons.h"
#include "native/tminput/src/x11/X11KeyNames.h"

namespace tminput {

std::unique_ptr<InputBackend> createPlatformBackend() {
    return std::make_unique<X11Backend>();
}

namespace {

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// Xlib's default error handler ends the process. While this library talks to the server (and waits
// for its answer, which is when errors arrive) an error it caused is ignored instead: the app must
// not end because one injected event was refused.
class ScopedErrorTrap {
public:
    ScopedErrorTrap() : previous_(XSetErrorHandler(ignoreError)) {}
    ~ScopedErrorTrap() { XSetErrorHandler(previous_); }
    ScopedErrorTrap(const ScopedErrorTrap&) = delete;
    ScopedErrorTrap& operator=(const ScopedErrorTrap&) = delete;

private:
    XErrorHandler previous_;
};

}  // namespace

Display* X11Backend::connection() {
    if (display_ == nullptr) {
        display_ = XOpenDisplay(nullptr);
        if (display_ != nullptr) {
            int eventBase = 0;
            int errorBase = 0;
            int major = 0;
            int minor = 0;
            hasXTest_ = XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor);
        }
    }
    return display_;
}

Display* X11Backend::injectingConnection() {
    Display* display = connection();
    if (display == nullptr || !hasXTest_) {
        return nullptr;
    }
    readQueuedEvents();
    return display;
}

void X11Backend::readQueuedEvents() {
    // Every client receives MappingNotify; nothing else is selected on this connection.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify && event.xmapping.request == MappingKeyboard) {
            keymap_.reset();
        }
    }
}

ScreenSize X11Backend::rootSize() {
    // The root window's geometry rather than the size from connection time: the screen may have
    // been resized since.
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(display_, DefaultRootWindow(display_), &root, &x, &y, &width, &height,
                      &border, &depth)) {
        return {DisplayWidth(display_, DefaultScreen(display_)),
                DisplayHeight(display_, DefaultScreen(display_))};
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

ScreenSize X11Backend::screenSize() {
    if (connection() == nullptr) {
        return {};
    }
    const ScopedErrorTrap trap;
    return rootSize();
}

void X11Backend::mouseInput(int mask, int x, int y) {
    if (injectingConnection() == nullptr) {
        return;
    }
    const ScopedErrorTrap trap;
    const std::vector<PointerAction> actions = planMouseCommand(mask, x, y, rootSize());
    // The pointer mapping costs a round trip to the server: read once, and only for a button.
    std::array<unsigned char, 256> mapping{};
    int mappingSize = 0;
    if (std::ranges::any_of(actions, [](const PointerAction& action) {
            return action.kind != PointerActionKind::MoveTo;
        })) {
        mappingSize = XGetPointerMapping(display_, mapping.data(), mapping.size());
    }
    const std::span<const unsigned char> pointerMapping(mapping.data(),
                                                        static_cast<size_t>(mappingSize));
    for (const PointerAction& action : actions) {
        perform(action, pointerMapping);
    }
    XSync(display_, False);
}

void X11Backend::perform(const PointerAction& action,
                         std::span<const unsigned char> pointerMapping) {
    if (action.kind == PointerActionKind::MoveTo) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), action.x, action.y, CurrentTime);
        return;
    }
    const int button = physicalButtonFor(x11LogicalButton(action.button), pointerMapping);
    XTestFakeButtonEvent(display_, static_cast<unsigned int>(button),
                         action.kind == PointerActionKind::Press ? True : False, CurrentTime);
}

void X11Backend::keyInput(std::string_view keyJson) {
    const std::optional<KeyCommand> command = parseKeyCommand(keyJson);
    if (!command) {
        return;
    }
    const std::optional<KeySym> keysym = keysymForName(command->name);
    if (!keysym || injectingConnection() == nullptr) {
        return;
    }
    const ScopedErrorTrap trap;
    const PlannedKey key{static_cast<PlatformKey>(*keysym), modifierForKeysym(*keysym)};
    KeyPlan plan =
        planKeyCommand(command->direction, command->modifiers, key, x11FlagKeys(), held_);
    for (const KeyStep& step : plan.steps) {
        perform(step, plan.held);
    }
    held_ = std::move(plan.held);
    XSync(display_, False);
}

void X11Backend::perform(const KeyStep& step, const HeldKeys& heldAfter) {
    const std::optional<KeyCode> keycode = keycodeFor(step.key, heldAfter);
    if (!keycode) {
        return;  // no key can type it: nothing to press or release
    }
    XTestFakeKeyEvent(display_, *keycode, step.action == KeyStepAction::Press ? True : False,
                      CurrentTime);
}

CoreKeymap& X11Backend::keymap() {
    if (!keymap_) {
        int minKeycode = 0;
        int maxKeycode = 0;
        XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
        int perKeycode = 0;
        KeySym* keysyms = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode),
                                              maxKeycode - minKeycode + 1, &perKeycode);
        std::vector<KeySym> copy;
        if (keysyms != nullptr) {
            copy.assign(keysyms, keysyms + (maxKeycode - minKeycode + 1) * perKeycode);
            XFree(keysyms);
        }
        keymap_.emplace(minKeycode, perKeycode, std::move(copy));
        if (!spareKeycodes_) {
            // Taken from the first mapping read, before this library lent any of them out.
            spareKeycodes_.emplace(keymap_->emptyKeycodes());
        }
    }
    return *keymap_;
}

std::optional<KeyCode> X11Backend::keycodeFor(KeySym keysym, const HeldKeys& heldAfter) {
    CoreKeymap& map = keymap();
    const auto isSpare = [&](CoreKeymap::Keycode keycode) {
        return spareKeycodes_->isSpare(keycode);
    };
    if (const std::optional<CoreKeymap::Keycode> keycode = map.keycodeTyping(keysym, isSpare)) {
        return *keycode;
    }
    // No key types this keysym: lend it an empty keycode. The binding stays after the key is
    // released (the release and any auto-repeat need the same keycode, and re-binding for every
    // press would make every client reload its keymap); the pool re-lends the keycode used longest
    // ago once all are taken.
    const auto isHeld = [&](SpareKeycodePool::Keysym lent) {
        return held_.holds(lent) || heldAfter.holds(lent);
    };
    const std::optional<SpareKeycodePool::Keycode> spare =
        spareKeycodes_->assign(static_cast<SpareKeycodePool::Keysym>(keysym), isHeld);
    if (!spare) {
        return std::nullopt;
    }
    if (map.baseKeysym(*spare) != keysym) {
        // The same keysym on both levels: Shift does not change what the key types.
        std::array<KeySym, 2> row = {keysym, keysym};
        XChangeKeyboardMapping(display_, *spare, static_cast<int>(row.size()), row.data(), 1);
        map.setKeysyms(*spare, row);
    }
    return *spare;
}

}  // namespace tminput
