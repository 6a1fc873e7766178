/*
 * Checks what a peer or the input library says about pointers, screens and capture settings and
 * turns it into plain numbers. JSON fields pass through finiteNumber and integer text through
 * boundedInt, so a missing, mistyped or out-of-range value ends as nullopt. Pointer positions are
 * the exception: they are pulled into the screen instead of refused. Nothing here keeps state.
 */
#include "app/session/host/HostInputRules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/session/input/MouseCommand.h"

namespace app {

namespace {

constexpr double kMaxRemoteScreenSide = 16384.0;

std::optional<double> finiteNumber(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number()) {
        return std::nullopt;
    }
    const double value = it->get<double>();
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Needs low <= high, since std::clamp is undefined otherwise; mouseInputArgs ensures it by testing
// for a positive width and height first.
int clampedInt(double value, double low, double high) {
    return roundHalfAwayFromZero(std::clamp(value, low, high));
}

std::optional<int> boundedInt(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool isPointerPositionMask(int mask) {
    return mask == mouse_mask::kMove || mask == mouse_mask::kPress || mask == mouse_mask::kRelease;
}

int roundHalfAwayFromZero(double value) {
    // std::round rounds halves away from zero; the bounds keep the cast defined.
    constexpr double low = std::numeric_limits<int>::min();
    // Both int limits are exact as doubles, so clamping cannot land just outside the int range.
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::round(std::clamp(value, low, high)));
}

std::optional<MouseArgs> mouseInputArgs(const Json& data, std::optional<QSize> screen) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    const std::optional<double> mask = finiteNumber(data, "mask");
    const std::optional<double> x = finiteNumber(data, "x");
    const std::optional<double> y = finiteNumber(data, "y");
    // A fractional mask is refused, not rounded: 9.5 would become 10 and turn a press into a
    // release.
    if (!mask || !x || !y || *mask != std::trunc(*mask)) {
        return std::nullopt;
    }
    MouseArgs args;
    args.mask = roundHalfAwayFromZero(*mask);
    // The last pixel is size - 1, so on a 1920 wide screen x = 1920.4 becomes 1919. Other masks
    // skip the clamp because their amounts may be negative, and -120 would be lost as 0.
    if (isPointerPositionMask(args.mask) && screen && screen->width() > 0 && screen->height() > 0) {
        args.x = clampedInt(*x, 0, screen->width() - 1);
        args.y = clampedInt(*y, 0, screen->height() - 1);
    } else {
        args.x = roundHalfAwayFromZero(*x);
        args.y = roundHalfAwayFromZero(*y);
    }
    return args;
}

std::optional<QSizeF> parseScreenSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool wOk = false;
    bool hOk = false;
    const double width = parts[0].toDouble(&wOk);
    const double height = parts[1].toDouble(&hOk);
    if (!wOk || !hOk || !std::isfinite(width) || !std::isfinite(height) || width < 1 ||
        height < 1) {
        return std::nullopt;
    }
    return QSizeF(width, height);
}

std::optional<QSizeF> remoteScreenSizeFrom(const Json& data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    const std::optional<double> width = finiteNumber(data, "width");
    const std::optional<double> height = finiteNumber(data, "height");
    const auto inRange = [](double side) { return side >= 1.0 && side <= kMaxRemoteScreenSide; };
    if (!width || !height || !inRange(*width) || !inRange(*height)) {
        return std::nullopt;
    }
    return QSizeF(*width, *height);
}

std::optional<QSize> parseVideoSize(const QString& text) {
    // Only a lowercase x separates: "1280x720" gives two parts, "1280X720" one and "1x2x3" three.
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const std::optional<int> width = boundedInt(parts[0], 16, 7680);
    const std::optional<int> height = boundedInt(parts[1], 16, 4320);
    if (!width || !height) {
        return std::nullopt;
    }
    return QSize(*width, *height);
}

std::optional<int> parseVideoFps(const QString& text) {
    return boundedInt(text, 1, 60);
}

}  // namespace app
