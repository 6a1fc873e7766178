// A source of pictures of a screen, for the glass-to-glass meter.
#pragma once

#include <cstdint>
#include <optional>

namespace bench {

// 32-bit pixels: B, G, R, unused. Valid until the next grab.
struct ScreenFrame {
    const uint8_t* bgrx = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // The screen as it is now; nothing when it could not be read.
    virtual std::optional<ScreenFrame> grab() = 0;
};

}  // namespace bench
