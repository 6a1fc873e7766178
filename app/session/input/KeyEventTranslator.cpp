#include "app/session/input/KeyEventTranslator.h"

#include "app/core/logging/AppLog.h"
#include "app/session/input/KeyNameTable.h"

namespace app {

namespace {

constexpr std::array kFamilies = {ModifierFamily::Ctrl, ModifierFamily::Shift, ModifierFamily::Alt,
                                  ModifierFamily::Meta};

Qt::KeyboardModifier qtFlagOf(ModifierFamily family) {
    switch (family) {
        case ModifierFamily::Ctrl:
            return Qt::ControlModifier;
        case ModifierFamily::Shift:
            return Qt::ShiftModifier;
        case ModifierFamily::Alt:
            return Qt::AltModifier;
        case ModifierFamily::Meta:
            return Qt::MetaModifier;
    }
    return Qt::NoModifier;
}

}  // namespace

KeyEventTranslator::KeyEventTranslator(Sink sink, StickyModifiers sticky)
    : sink_(std::move(sink)), sticky_(std::move(sticky)) {}

std::size_t KeyEventTranslator::slot(ModifierKey key) {
    return static_cast<std::size_t>(key.family) * 2 + (key.side == ModifierSide::Right ? 1 : 0);
}

bool KeyEventTranslator::isHeld(ModifierFamily family) const {
    return held_[slot({family, ModifierSide::Left})] || held_[slot({family, ModifierSide::Right})];
}

// Qt's modifier flags are the truth about what is held when our own record disagrees: a press
// made before the keyboard came here, or a release that went to another window. AltGr is the
// exception: xcb reports it as no Alt flag at all, so Right Alt is only known from its own events.
void KeyEventTranslator::reconcile(ModifierFamily family, Qt::KeyboardModifiers reported) {
    const bool flagged = reported.testFlag(qtFlagOf(family));
    const std::size_t left = slot({family, ModifierSide::Left});
    const std::size_t right = slot({family, ModifierSide::Right});
    if (flagged) {
        if (!held_[left] && !held_[right]) {
            held_[left] = true;
        }
        return;
    }
    held_[left] = false;
    if (family != ModifierFamily::Alt) {
        held_[right] = false;
    }
}

KeyModifiers KeyEventTranslator::modifiersFor(const KeyInput& event) {
    const auto own = modifierKeyOf(event.qtKey, event.keysym);
    for (const ModifierFamily family : kFamilies) {
        if (own && own->family == family) {
            // Qt does not agree across platforms on whether a modifier key's own event carries its
            // flag; the event itself says whether the key is down now.
            held_[slot(*own)] = event.pressed;
        } else {
            reconcile(family, event.modifiers);
        }
    }
    const KeyModifiers sticky = sticky_ ? sticky_() : KeyModifiers{};
    return KeyModifiers{
        .ctrl = isHeld(ModifierFamily::Ctrl) || sticky.ctrl,
        .shift = isHeld(ModifierFamily::Shift) || sticky.shift,
        .alt = isHeld(ModifierFamily::Alt) || sticky.alt,
        .meta = isHeld(ModifierFamily::Meta) || sticky.meta,
    };
}

void KeyEventTranslator::handle(const KeyInput& event) {
    if (!event.pressed && event.autoRepeat) {
        return;
    }
    const KeyModifiers modifiers = modifiersFor(event);
    const KeyAction action = event.pressed ? KeyAction::Down : KeyAction::Up;
    // The key itself stays out of the log: it may be part of a password typed on the host.
    AppLog::logger().trace("remote key: {}", event.pressed ? "down" : "up");
    if (observerMode_ || !sink_) {
        return;
    }
    sink_(keyObject(keyNameFor(event.qtKey, event.keysym, event.modifiers), action, modifiers));
}

}  // namespace app
