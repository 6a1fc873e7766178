// Turns the key events of this device's keyboard into key commands for the host: the key's name,
// down or up, and which modifiers are in force at that moment (held on the keyboard, or switched
// on with the sticky buttons of the special-keys row).
#pragma once

#include <Qt>
#include <QtGlobal>
#include <array>
#include <functional>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/input/KeyObject.h"
#include "app/session/input/ModifierKey.h"

namespace app {

// One key event as Qt delivers it.
struct KeyInput {
    bool pressed = true;
    bool autoRepeat = false;
    int qtKey = 0;
    quint32 keysym = 0;  // QKeyEvent::nativeVirtualKey(); 0 when unknown
    Qt::KeyboardModifiers modifiers;
};

class KeyEventTranslator {
public:
    using Sink = std::function<void(const Json&)>;
    using StickyModifiers = std::function<KeyModifiers()>;

    KeyEventTranslator(Sink sink, StickyModifiers sticky);

    // While on, typed keys are followed but not sent.
    void setObserverMode(bool on) { observerMode_ = on; }

    // Sends the event's key object (unless observing). Every press is a "down", auto-repeated
    // ones included; the releases Qt interleaves with auto-repeated presses are not sent, so that
    // a held key gives one "up", when it is let go.
    void handle(const KeyInput& event);
    // The keyboard went elsewhere: the releases of the keys held now will not come here.
    void forgetHeldKeys() { held_ = {}; }

private:
    // The modifiers the key object of this event carries; updates the held modifier keys.
    KeyModifiers modifiersFor(const KeyInput& event);
    static std::size_t slot(ModifierKey key);
    bool isHeld(ModifierFamily family) const;
    void reconcile(ModifierFamily family, Qt::KeyboardModifiers reported);

    Sink sink_;
    StickyModifiers sticky_;
    bool observerMode_ = false;
    std::array<bool, 8> held_{};  // (family, side) of the modifier keys down now
};

}  // namespace app
