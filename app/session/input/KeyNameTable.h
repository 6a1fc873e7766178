// The names the host's input library knows keys by, for keys typed on this device's keyboard.
#pragma once

#include <Qt>
#include <QtGlobal>
#include <optional>
#include <string_view>

namespace app {

// A key's name, or nothing for a key the host has no name for (it is still sent, unnamed).
using KeyName = std::optional<std::string_view>;

// Names a key event by the key itself, not by the character it typed: a key pressed with Shift
// gives the name of the unshifted key ("!" is the "1" key, ":" the "SEMICOLON" key). The keysym
// (QKeyEvent::nativeVirtualKey() on xcb, 0 when unknown) tells left from right modifiers and
// keypad keys; Qt::KeypadModifier does the latter when there is no keysym.
KeyName keyNameFor(int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers);

}  // namespace app
