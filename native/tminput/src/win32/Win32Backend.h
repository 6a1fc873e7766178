// Input injection into the interactive desktop through SendInput.
#pragma once

#include "native/tminput/src/common/InputBackend.h"
#include "native/tminput/src/common/KeyPlanner.h"

namespace tminput {

class Win32Backend final : public InputBackend {
public:
    void mouseInput(int mask, int x, int y) override;
    void keyInput(std::string_view keyJson) override;
    // The primary screen in physical pixels (the host process is per-monitor DPI aware).
    ScreenSize screenSize() override;

private:
    HeldKeys held_;
};

}  // namespace tminput
