/*
 * Runs three control panel steps in a fixed order and stops at the first that fails: the screen
 * has to arrive before its size and frame rate are set, and the menu is switched off last.
 */
#include "bench/video/screen_request.h"

#include <cstdio>

#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/session_pair.h"

namespace bench {

bool requestRemoteScreen(e2e::SessionPair& pair, const QString& videoSize, int fps) {
    namespace panel = e2e::control_panel;
    if (!panel::requestRemoteScreen(pair)) {
        std::fprintf(stderr, "the host's screen did not arrive\n");
        return false;
    }
    if (!panel::setRemoteVideo(pair, videoSize, QString::number(fps))) {
        std::fprintf(stderr, "the capture size or frame rate could not be set\n");
        return false;
    }
    // The rails would cover part of the video.
    return panel::showMenu(pair.controller(), false);
}

}  // namespace bench
