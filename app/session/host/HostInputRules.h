// The host's rules for what a peer asks of its screen and input: pointer commands turned into
// the library's integers, screen sizes, and the capture sizes and frame rates it accepts.
#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

struct MouseArgs {
    int mask = 0;
    int x = 0;
    int y = 0;
    bool operator==(const MouseArgs&) const = default;
};

// Masks whose x and y are a position on the screen (move, press, release).
bool isPointerPositionMask(int mask);

// Rounds to the nearest integer, halves away from zero (142.857 → 143, -0.5 → -1, 2.5 → 3).
int roundHalfAwayFromZero(double value);

// The library's arguments for a pointer command {"mask", "x", "y"}: nothing when a value is
// missing, not a number or not finite. Positions are rounded and clamped into the screen when its
// size is known; other amounts (wheel) are only rounded.
std::optional<MouseArgs> mouseInputArgs(const Json& data, std::optional<QSize> screen);

// "<width>x<height>" as the input library reports it: two numbers, both at least 1.
std::optional<QSizeF> parseScreenSize(const QString& text);

// The peer's screen size from a "screenSize" command: both sides finite numbers in 1–16384.
std::optional<QSizeF> remoteScreenSizeFrom(const Json& data);

// A capture size "<width>x<height>" within 16–7680 × 16–4320.
std::optional<QSize> parseVideoSize(const QString& text);
// A frame rate "<n>" within 1–60.
std::optional<int> parseVideoFps(const QString& text);

}  // namespace app
