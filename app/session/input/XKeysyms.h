// The X11 keysyms the key names depend on (values of X11/keysymdef.h). On the xcb platform
// QKeyEvent::nativeVirtualKey() is the keysym, which tells what Qt::Key does not: the left or
// right variant of a modifier and whether a key sits on the numeric keypad.
#pragma once

#include <QtGlobal>

namespace app::xkeysym {

inline constexpr quint32 kShiftL = 0xffe1;
inline constexpr quint32 kShiftR = 0xffe2;
inline constexpr quint32 kControlL = 0xffe3;
inline constexpr quint32 kControlR = 0xffe4;
inline constexpr quint32 kMetaL = 0xffe7;
inline constexpr quint32 kMetaR = 0xffe8;
inline constexpr quint32 kAltL = 0xffe9;
inline constexpr quint32 kAltR = 0xffea;
inline constexpr quint32 kSuperL = 0xffeb;
inline constexpr quint32 kSuperR = 0xffec;
inline constexpr quint32 kIsoLevel3Shift = 0xfe03;

// The numeric keypad occupies KP_Space (0xff80) to KP_Equal (0xffbd).
inline constexpr quint32 kKeypadFirst = 0xff80;
inline constexpr quint32 kKeypadLast = 0xffbd;
inline constexpr quint32 kKpSpace = 0xff80;
inline constexpr quint32 kKpTab = 0xff89;
inline constexpr quint32 kKpEnter = 0xff8d;
inline constexpr quint32 kKpHome = 0xff95;
inline constexpr quint32 kKpLeft = 0xff96;
inline constexpr quint32 kKpUp = 0xff97;
inline constexpr quint32 kKpRight = 0xff98;
inline constexpr quint32 kKpDown = 0xff99;
inline constexpr quint32 kKpPageUp = 0xff9a;
inline constexpr quint32 kKpPageDown = 0xff9b;
inline constexpr quint32 kKpEnd = 0xff9c;
inline constexpr quint32 kKpBegin = 0xff9d;
inline constexpr quint32 kKpInsert = 0xff9e;
inline constexpr quint32 kKpDelete = 0xff9f;
inline constexpr quint32 kKpMultiply = 0xffaa;
inline constexpr quint32 kKpAdd = 0xffab;
inline constexpr quint32 kKpSubtract = 0xffad;
inline constexpr quint32 kKpDecimal = 0xffae;
inline constexpr quint32 kKpDivide = 0xffaf;
inline constexpr quint32 kKp0 = 0xffb0;
inline constexpr quint32 kKp9 = 0xffb9;
inline constexpr quint32 kKpEqual = 0xffbd;

}  // namespace app::xkeysym
