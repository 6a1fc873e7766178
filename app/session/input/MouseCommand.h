// The mouse command sent on the control channel: {"mask", "x", "y"} in this key order, and the
// conversion of a position in the remote video view into the host's screen units.
#pragma once

#include <QPointF>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// What the host's input library does with a mouse command.
namespace mouse_mask {
inline constexpr int kMove = 8;
inline constexpr int kPress = 9;
inline constexpr int kRelease = 10;
inline constexpr int kLeftClick = 201;
inline constexpr int kDoubleClick = 202;
inline constexpr int kRightClick = 203;
inline constexpr int kWheel = 301;
inline constexpr int kAndroidBack = 18;
inline constexpr int kAndroidNavigationStart = 33;
inline constexpr int kAndroidNavigationEnd = 34;
}  // namespace mouse_mask

// Positions and wheel amounts travel as real numbers ...
Json mouseCommand(int mask, double x, double y);
// ... the clicks at the current position and the pad's wheel steps as whole numbers.
Json mouseCommand(int mask, int x = 0, int y = 0);

// A position in the video view (logical pixels, origin at its top-left corner) in host screen
// units: each coordinate truncated to a whole number, then divided by the view's scale (displayed
// size over real size). Nothing when the position or the scale is not a finite number or the
// scale is not positive: such a command would move the host pointer to a nonsense place.
std::optional<QPointF> hostPosition(QPointF local, double videoScale);

}  // namespace app
