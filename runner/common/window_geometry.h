// The main window's first placement: logical origin and size scaled by the screen's DPI.
#pragma once

namespace runner {

struct WindowRect {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const WindowRect&) const = default;
};

// Each value is multiplied by dpi / 96 and truncated toward zero.
inline WindowRect scaleForDpi(const WindowRect& logical, double dpi) {
    const double scale = dpi / 96.0;
    return {static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale),
            static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)};
}

}  // namespace runner
