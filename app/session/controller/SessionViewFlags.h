// The remote-control page's view state and the video geometry of a session, kept by the session
// controller. reset() puts the view state back after a session.
#pragma once

#include <QString>
#include <optional>

namespace app {

struct SessionViewFlags {
    bool remoteVideoShown = false;
    bool chatVisible = false;
    bool menuVisible = true;
    bool statusPanelVisible = true;
    bool terminalVisible = false;
    bool fileManagerVisible = false;
    bool permissionsVisible = false;
    bool keyboardRowVisible = false;
    bool menuLabelsShown = true;
    bool observerMode = true;
    bool mousePadMode = false;
    bool transferListVisible = false;
    std::optional<int> selectedMenuEntry;
    std::optional<int> selectedSubEntry;

    // After a session: the overlays close and the page starts in watch-only mode with labels.
    // The chat, the status panel, the mouse pad and the transfer list keep their state.
    void reset() {
        remoteVideoShown = false;
        terminalVisible = false;
        fileManagerVisible = false;
        permissionsVisible = false;
        keyboardRowVisible = false;
        menuLabelsShown = true;
        observerMode = true;
        selectedMenuEntry.reset();
        selectedSubEntry.reset();
    }
};

struct SessionVideoSettings {
    double remoteScreenWidth = 1280.0;
    double remoteScreenHeight = 740.0;
    double localViewWidth = 1280.0;
    double localViewHeight = 740.0;
    // Local logical pixels per remote pixel.
    double videoScale = 1.0;
    double fittedVideoWidth = 540.0;
    double fittedVideoHeight = 360.0;
};

}  // namespace app
