// A test fixture for whole-program tests over a live session: two installations (a host that
// gives the permissions it is made with, a signed-in controller), their server, and the session
// between them once startSession() has connected it.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "tests/e2e/support/session_pair.h"

namespace e2e {

class TwoInstallationSession : public ::testing::Test {
protected:
    // hostScreen: the host display's Xvfb geometry; hostPermissions: the host's stored
    // "device_permission" (JSON text).
    TwoInstallationSession(const QString& hostScreen, const QString& hostPermissions);

    // Starts both programs and connects the controller to the host; a failure ends the test
    // (wrap the call in ASSERT_NO_FATAL_FAILURE).
    void startSession();
    // Both programs still run, then each ends cleanly when asked and reported no fault.
    void expectBothAliveThenStopCleanly();
    // The end of both programs' output, for a failure message.
    std::string diagnostics();

    AppInstance& host() { return pair.host(); }
    AppInstance& controller() { return pair.controller(); }

    SessionPair pair;
};

}  // namespace e2e
