/*
 * Ties a SessionPair to a gtest fixture: the constructor sets up the displays and server and
 * stores the host's permissions, startSession() launches and connects the programs, and the
 * closing check stops both.
 */
#include "tests/e2e/support/two_installation_session.h"

namespace e2e {

TwoInstallationSession::TwoInstallationSession(const QString& hostScreen,
                                               const QString& hostPermissions)
    : pair(hostScreen) {
    // Must come before start(), which writes the stored preferences to the host's profile before
    // launching it.
    pair.setHostPreference(QStringLiteral("device_permission"), hostPermissions);
}

void TwoInstallationSession::startSession() {
    ASSERT_TRUE(pair.start()) << pair.lastError().toStdString();
    ASSERT_TRUE(pair.connect()) << pair.lastError().toStdString();
}

void TwoInstallationSession::expectBothAliveThenStopCleanly() {
    // EXPECT rather than ASSERT, so that a failed check still lets both programs be stopped.
    EXPECT_TRUE(host().running()) << host().faults().join('\n').toStdString();
    EXPECT_TRUE(controller().running()) << controller().faults().join('\n').toStdString();
    EXPECT_TRUE(controller().stop());
    EXPECT_TRUE(host().stop());
    EXPECT_TRUE(host().faults().isEmpty()) << host().faults().join('\n').toStdString();
    EXPECT_TRUE(controller().faults().isEmpty()) << controller().faults().join('\n').toStdString();
}

std::string TwoInstallationSession::diagnostics() {
    return (QStringLiteral("--- controller:\n") + controller().output().right(6000) +
            QStringLiteral("\n--- host:\n") + host().output().right(6000))
        .toStdString();
}

}  // namespace e2e
