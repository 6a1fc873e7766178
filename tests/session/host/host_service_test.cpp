// The host service's switch: when a start asks the local user first, what the warning dialog's
// answers do to the service, and how the "don't show again" box reaches the stored flag.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/session/controller/session_fixture.h"

namespace {

using app::Json;
using app::SessionController;
using ServiceStart = SessionController::ServiceStart;

class HostServiceTest : public tmtest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        session = makeController(*appController);
        warnings = std::make_unique<QSignalSpy>(session.get(),
                                                &SessionController::hostServiceWarningRequested);
    }

    // Stores the warning flag as the app does and reads it back the way a start reads it.
    void storeWarningFlag(bool show) {
        appController->setShowStartWarning(show);
        appController->loadServiceWarningFlag();
        ASSERT_EQ(appController->showStartWarning(), show);
    }

    std::optional<Json> storedFlag() const {
        return prefs->getJson(app::prefs_keys::kShowStartServerWarning);
    }

    // A start that shows the warning dialog.
    void askForTheService() {
        tmtest::await(session->startHostService(ServiceStart::AlwaysAsk));
        ASSERT_EQ(warnings->count(), 1);
        ASSERT_TRUE(session->warningShown());
        ASSERT_FALSE(session->serviceIsOpen());
    }

    std::unique_ptr<SessionController> session;
    std::unique_ptr<QSignalSpy> warnings;
};

struct StartCase {
    const char* name;
    ServiceStart mode;
    bool warningFlag;
    bool dialog;
    bool serviceOn;
};

class HostServiceStartTest : public HostServiceTest,
                             public testing::WithParamInterface<StartCase> {};

TEST_P(HostServiceStartTest, AsksFirstOnlyWhenTheModeAndFlagSaySo) {
    const StartCase& start = GetParam();
    storeWarningFlag(start.warningFlag);

    tmtest::await(session->startHostService(start.mode));

    EXPECT_EQ(warnings->count(), start.dialog ? 1 : 0);
    EXPECT_EQ(session->warningShown(), start.dialog);
    if (start.serviceOn) {
        // The service is on once its screen capture runs.
        EXPECT_TRUE(tmtest::waitUntil([&] { return session->serviceIsOpen(); }));
    } else {
        EXPECT_FALSE(session->serviceIsOpen());
    }
    // Starting never changes the flag.
    EXPECT_EQ(appController->showStartWarning(), start.warningFlag);
    EXPECT_EQ(storedFlag(), std::optional<Json>(start.warningFlag ? "true" : "false"));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HostServiceStartTest,
    testing::Values(
        StartCase{"AskWhenWarnedWarned", ServiceStart::AskWhenWarned, true, true, false},
        StartCase{"AskWhenWarnedNotWarned", ServiceStart::AskWhenWarned, false, false, true},
        StartCase{"ForceWarned", ServiceStart::Force, true, false, true},
        StartCase{"ForceNotWarned", ServiceStart::Force, false, false, true},
        StartCase{"AlwaysAskWarned", ServiceStart::AlwaysAsk, true, true, false},
        StartCase{"AlwaysAskNotWarned", ServiceStart::AlwaysAsk, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostServiceTest, ConfirmingTheDialogStartsTheServiceAndKeepsTheWarning) {
    storeWarningFlag(true);
    tmtest::await(session->startHostService(ServiceStart::AskWhenWarned));
    ASSERT_EQ(warnings->count(), 1);
    QSignalSpy refreshed(session.get(), &SessionController::refreshed);

    session->confirmHostServiceWarning();

    EXPECT_TRUE(tmtest::waitUntil([&] { return session->serviceIsOpen(); }));
    EXPECT_FALSE(session->warningShown());
    EXPECT_GE(refreshed.count(), 1);  // the view's switch follows
    EXPECT_TRUE(appController->showStartWarning());
    EXPECT_EQ(storedFlag(), std::optional<Json>("true"));
}

TEST_F(HostServiceTest, ConfirmingWithTheBoxTickedTurnsTheWarningOffForLaterStarts) {
    storeWarningFlag(true);
    askForTheService();

    session->toggleWarningDontShowAgain();
    EXPECT_TRUE(session->warningDontShowAgain());
    session->confirmHostServiceWarning();

    EXPECT_TRUE(tmtest::waitUntil([&] { return session->serviceIsOpen(); }));
    EXPECT_FALSE(appController->showStartWarning());
    EXPECT_EQ(storedFlag(), std::optional<Json>("false"));

    // The next manual start goes ahead without the dialog.
    tmtest::await(session->stopHostService());
    tmtest::await(session->startHostService(ServiceStart::AskWhenWarned));
    EXPECT_EQ(warnings->count(), 1);
    EXPECT_TRUE(tmtest::waitUntil([&] { return session->serviceIsOpen(); }));
}

TEST_F(HostServiceTest, TickingTheBoxTwiceKeepsTheWarning) {
    storeWarningFlag(true);
    askForTheService();

    session->toggleWarningDontShowAgain();
    EXPECT_EQ(storedFlag(), std::optional<Json>("false"));
    session->toggleWarningDontShowAgain();
    EXPECT_FALSE(session->warningDontShowAgain());
    EXPECT_EQ(storedFlag(), std::optional<Json>("true"));
    session->confirmHostServiceWarning();

    EXPECT_TRUE(tmtest::waitUntil([&] { return session->serviceIsOpen(); }));
    EXPECT_TRUE(appController->showStartWarning());
    EXPECT_EQ(storedFlag(), std::optional<Json>("true"));
    // And a start reading the stored flag again still asks.
    appController->loadServiceWarningFlag();
    tmtest::await(session->stopHostService());
    tmtest::await(session->startHostService(ServiceStart::AskWhenWarned));
    EXPECT_EQ(warnings->count(), 2);
    EXPECT_FALSE(session->serviceIsOpen());
}

TEST_F(HostServiceTest, CancellingLeavesTheServiceOffAndALateConfirmChangesNothing) {
    storeWarningFlag(true);
    askForTheService();

    session->cancelHostServiceWarning();
    EXPECT_FALSE(session->serviceIsOpen());
    EXPECT_FALSE(session->warningShown());

    session->confirmHostServiceWarning();
    EXPECT_FALSE(session->serviceIsOpen());
}

TEST_F(HostServiceTest, AConfirmWithoutADialogChangesNothing) {
    storeWarningFlag(true);
    session->confirmHostServiceWarning();
    EXPECT_FALSE(session->serviceIsOpen());

    // A forced start shows no dialog either, so a confirm after its stop is no answer.
    tmtest::await(session->startHostService(ServiceStart::Force));
    tmtest::await(session->stopHostService());
    session->confirmHostServiceWarning();
    EXPECT_FALSE(session->serviceIsOpen());
    EXPECT_EQ(warnings->count(), 0);
    EXPECT_TRUE(appController->showStartWarning());
}

TEST_F(HostServiceTest, StoppingTurnsTheServiceOff) {
    tmtest::await(session->startHostService(ServiceStart::Force));
    ASSERT_TRUE(tmtest::waitUntil([&] { return session->serviceIsOpen(); }));
    QSignalSpy refreshed(session.get(), &SessionController::refreshed);

    tmtest::await(session->stopHostService());

    EXPECT_FALSE(session->serviceIsOpen());
    EXPECT_GE(refreshed.count(), 1);
}

}  // namespace
