// Pictures of a whole X screen: through shared memory (MIT-SHM) when the server offers it, else
// with a plain XGetImage.
#pragma once

#include <memory>
#include <string>

#include "bench/video/screen_grabber.h"

namespace bench {

class XScreenGrabber : public ScreenGrabber {
public:
    // display: ":N"; empty for $DISPLAY.
    explicit XScreenGrabber(const std::string& display = {});
    ~XScreenGrabber() override;
    XScreenGrabber(const XScreenGrabber&) = delete;
    XScreenGrabber& operator=(const XScreenGrabber&) = delete;

    // False when the display could not be opened or its pixels are not 32-bit BGRX.
    bool ok() const;
    const std::string& error() const { return error_; }
    bool usesSharedMemory() const;
    int width() const;
    int height() const;

    std::optional<ScreenFrame> grab() override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::string error_;
};

}  // namespace bench
