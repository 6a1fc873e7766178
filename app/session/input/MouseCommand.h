// The mouse command sent on the control channel: {"mask", "x", "y"} in this key order, and the
// conversion of a position in the remote video view into the host's screen units.
#pragma once

#include <QPointF>
#include <optional>
#include <type_traits>

#include "app/core/prefs/PrefsHelper.h"
#include "native/tminput/include/tminput/tminput.h"

namespace app {

// What the host's input library does with a mouse command; the library's header defines them.
namespace mouse_mask {
inline constexpr int kMove = TMINPUT_MOUSE_MOVE;
inline constexpr int kPress = TMINPUT_MOUSE_MOVE_AND_PRESS;
inline constexpr int kRelease = TMINPUT_MOUSE_MOVE_AND_RELEASE;
inline constexpr int kLeftClick = TMINPUT_MOUSE_CLICK;
inline constexpr int kDoubleClick = TMINPUT_MOUSE_DOUBLE_CLICK;
inline constexpr int kRightClick = TMINPUT_MOUSE_RIGHT_CLICK;
inline constexpr int kWheel = TMINPUT_MOUSE_WHEEL;
inline constexpr int kAndroidBack = TMINPUT_MOUSE_ANDROID_BACK;
inline constexpr int kAndroidNavigationStart = TMINPUT_MOUSE_ANDROID_NAVIGATION_START;
inline constexpr int kAndroidNavigationEnd = TMINPUT_MOUSE_ANDROID_NAVIGATION_END;
}  // namespace mouse_mask

// Positions and wheel amounts travel as real numbers (Number = double), the clicks at the current
// position and the pad's wheel steps as whole numbers (Number = int): the JSON keeps the type.
template <typename Number = int>
Json mouseCommand(int mask, Number x = 0, Number y = 0) {
    static_assert(std::is_arithmetic_v<Number>, "a mouse command carries numbers");
    Json data = Json::object();
    data["mask"] = mask;
    data["x"] = x;
    data["y"] = y;
    return data;
}

// A position in the video view (logical pixels, origin at its top-left corner) in host screen
// units: each coordinate truncated to a whole number, then divided by the view's scale (displayed
// size over real size). Nothing when the position or the scale is not a finite number or the
// scale is not positive: such a command would move the host pointer to a nonsense place.
std::optional<QPointF> hostPosition(QPointF local, double videoScale);

}  // namespace app
