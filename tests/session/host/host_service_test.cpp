// The host service's switch: when a start asks the local user first, what the warning dialog's
// answers do to the service, and how the "don't show again" box reaches the stored flag.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/session/host/HostService.h"
#include "app/session/media/LocalMedia.h"
#include "app/session/media/MediaClient.h"
#include "tests/session/controller/session_fixture.h"

namespace {

using app::HostService;
using app::Json;
using ServiceStart = HostService::Start;

class HostServiceTest : public tmtest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        service = std::make_unique<HostService>(*appController, localMedia, QUrl());
        warnings = std::make_unique<QSignalSpy>(service.get(), &HostService::warningRequested);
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
        tmtest::await(service->start(ServiceStart::AlwaysAsk));
        ASSERT_EQ(warnings->count(), 1);
        ASSERT_TRUE(service->warningShown());
        ASSERT_FALSE(service->serviceIsOpen());
    }

    app::MediaClient mediaClient{&messenger};
    // The service captures the screen; nothing here sends it to a peer.
    app::LocalMedia localMedia{mediaClient, {}};
    std::unique_ptr<HostService> service;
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

    tmtest::await(service->start(start.mode));

    EXPECT_EQ(warnings->count(), start.dialog ? 1 : 0);
    EXPECT_EQ(service->warningShown(), start.dialog);
    if (start.serviceOn) {
        // The service is on once its screen capture runs.
        EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
    } else {
        EXPECT_FALSE(service->serviceIsOpen());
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
    tmtest::await(service->start(ServiceStart::AskWhenWarned));
    ASSERT_EQ(warnings->count(), 1);
    QSignalSpy switched(service.get(), &HostService::serviceIsOpenChanged);

    service->confirmWarning();

    EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
    EXPECT_FALSE(service->warningShown());
    EXPECT_GE(switched.count(), 1);  // the view's switch follows
    EXPECT_TRUE(appController->showStartWarning());
    EXPECT_EQ(storedFlag(), std::optional<Json>("true"));
}

TEST_F(HostServiceTest, ConfirmingWithTheBoxTickedTurnsTheWarningOffForLaterStarts) {
    storeWarningFlag(true);
    askForTheService();

    service->toggleWarningDontShowAgain();
    EXPECT_TRUE(service->warningDontShowAgain());
    service->confirmWarning();

    EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
    EXPECT_FALSE(appController->showStartWarning());
    EXPECT_EQ(storedFlag(), std::optional<Json>("false"));

    // The next manual start goes ahead without the dialog.
    tmtest::await(service->stop());
    tmtest::await(service->start(ServiceStart::AskWhenWarned));
    EXPECT_EQ(warnings->count(), 1);
    EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
}

TEST_F(HostServiceTest, TickingTheBoxTwiceKeepsTheWarning) {
    storeWarningFlag(true);
    askForTheService();

    service->toggleWarningDontShowAgain();
    EXPECT_EQ(storedFlag(), std::optional<Json>("false"));
    service->toggleWarningDontShowAgain();
    EXPECT_FALSE(service->warningDontShowAgain());
    EXPECT_EQ(storedFlag(), std::optional<Json>("true"));
    service->confirmWarning();

    EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
    EXPECT_TRUE(appController->showStartWarning());
    EXPECT_EQ(storedFlag(), std::optional<Json>("true"));
    // And a start reading the stored flag again still asks.
    appController->loadServiceWarningFlag();
    tmtest::await(service->stop());
    tmtest::await(service->start(ServiceStart::AskWhenWarned));
    EXPECT_EQ(warnings->count(), 2);
    EXPECT_FALSE(service->serviceIsOpen());
}

TEST_F(HostServiceTest, CancellingLeavesTheServiceOffAndALateConfirmChangesNothing) {
    storeWarningFlag(true);
    askForTheService();

    service->cancelWarning();
    EXPECT_FALSE(service->serviceIsOpen());
    EXPECT_FALSE(service->warningShown());

    service->confirmWarning();
    EXPECT_FALSE(service->serviceIsOpen());
}

TEST_F(HostServiceTest, AConfirmWithoutADialogChangesNothing) {
    storeWarningFlag(true);
    service->confirmWarning();
    EXPECT_FALSE(service->serviceIsOpen());

    // A forced start shows no dialog either, so a confirm after its stop is no answer.
    tmtest::await(service->start(ServiceStart::Force));
    tmtest::await(service->stop());
    service->confirmWarning();
    EXPECT_FALSE(service->serviceIsOpen());
    EXPECT_EQ(warnings->count(), 0);
    EXPECT_TRUE(appController->showStartWarning());
}

TEST_F(HostServiceTest, StoppingTurnsTheServiceOff) {
    tmtest::await(service->start(ServiceStart::Force));
    ASSERT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
    QSignalSpy switched(service.get(), &HostService::serviceIsOpenChanged);

    tmtest::await(service->stop());

    EXPECT_FALSE(service->serviceIsOpen());
    EXPECT_GE(switched.count(), 1);
}

}  // namespace
