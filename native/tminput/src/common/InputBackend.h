// One platform's way of injecting input: the exported C functions forward to it.
#pragma once

#include <memory>
#include <string_view>

#include "native/tminput/src/common/MousePlanner.h"

namespace tminput {

class InputBackend {
public:
    virtual ~InputBackend() = default;

    virtual void mouseInput(int mask, int x, int y) = 0;
    virtual void keyInput(std::string_view keyJson) = 0;
    // The default screen's size; 0x0 when there is no display to inject into.
    virtual ScreenSize screenSize() = 0;
};

// The backend of the platform this library is built for.
std::unique_ptr<InputBackend> createPlatformBackend();

}  // namespace tminput
