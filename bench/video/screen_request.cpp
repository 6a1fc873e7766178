#include "bench/video/screen_request.h"

#include <cstdio>

#include "tests/e2e/support/session_pair.h"

namespace bench {

bool requestRemoteScreen(e2e::SessionPair& pair, int fps) {
    // The control panel's menu that asks for the host's screen is not there yet.
    static_cast<void>(pair);
    static_cast<void>(fps);
    std::fprintf(stderr, "screen request not wired yet\n");
    return false;
}

}  // namespace bench
