// The host's actions in a session between two devices: what goes to the peer and when.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "tests/session/commands/control_session_fixture.h"

namespace {

using tmtest::waitUntil;

// Resumes the app on both sides of a control session and counts the clipboard commands each side
// has sent.
class HostActionsTest : public tmtest::ControlSessionFixture {};

TEST_F(HostActionsTest, OnlyTheSideThatSharesMediaSendsItsClipboardOncePerText) {
    QGuiApplication::clipboard()->setText("host text");
    host->hostActions().syncClipboardOnResume(true);  // no media yet
    EXPECT_TRUE(sentCmd(*host, "getClipBoardData").empty());

    // The peer's screen request is what makes the host start its media, so the clipboard may go
    // out from here on.
    toHost(command("screen", "startScreen", "_requestScreen"));
    ASSERT_TRUE(waitUntil([&] { return host->localMedia().mediaStarted(); }));
    // Three calls, one command: the second repeats the same text and the third passes false.
    host->hostActions().syncClipboardOnResume(true);
    host->hostActions().syncClipboardOnResume(true);
    host->hostActions().syncClipboardOnResume(false);
    ASSERT_EQ(sentCmd(*host, "getClipBoardData").size(), 1u);
    EXPECT_EQ(sentCmd(*host, "getClipBoardData").front()["data"]["clipboardData"], "host text");
    QGuiApplication::clipboard()->setText("new text");
    host->hostActions().syncClipboardOnResume(true);
    EXPECT_EQ(sentCmd(*host, "getClipBoardData").size(), 2u);

    // The caller shares no media, so it sends nothing even with text on the clipboard.
    caller->hostActions().syncClipboardOnResume(true);
    EXPECT_TRUE(sentCmd(*caller, "getClipBoardData").empty());
}

}  // namespace
