// The connect tab's start sequence: this device is registered (through a stand-in for the account
// server's registration call, with the record stored through the real RSA channel), signalling
// starts against the real signalling server with the device ID the registration gave, a start
// without a device ID keeps registering until it has one, and the host-service warning flag is
// read from the preferences.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <optional>

#include "app/core/device/config/DeviceConfigStore.h"
#include "app/pages/device/registration/RegistrationRules.h"
#include "app/pages/home/HomeController.h"
#include "tests/pages/device/registration/RegistrationFixture.h"
#include "tests/session/controller/session_fixture.h"

namespace {

using app::Json;
using tmtest::waitUntil;

// The ID and password in the fake server's record. The tests recognise a device that took over the
// server's record by these two values.
constexpr const char* kServerId = "999888777";
constexpr const char* kServerPwd = "123";
// A timer that the test never waits for.
constexpr int kNeverDueMs = 24 * 3600 * 1000;

Json serverRecord() {
    return Json{
        {"ID", 4},     {"uuid", "uuid-server"}, {"connId", kServerId}, {"connPwd", kServerPwd},
        {"status", 0}, {"platform", "linux"}};
}

// The shape of a successful answer: code 0 with the record under "data". The code alone does not
// give the device an ID, as the SuccessWithoutId case below shows by leaving connId out of the
// data.
Json success(Json data) {
    return Json{{"code", 0}, {"data", std::move(data)}, {"msg", "创建成功"}};
}

// Holds what outlives a home page: the store, the app controller, the session and the fake account
// server. A test may build several home controllers over them in turn, so request and start counts
// add up over the whole test.
class HomeStartTest : public tmtest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The order matters: the app controller is given the store, and the session is made over
        // the app controller.
        store = std::make_unique<app::DeviceConfigStore>(crypto, *prefs);
        appController = std::make_unique<app::AppController>(*prefs, store.get());
        session = makeController(*appController);
    }

    // The connect tab's controller wired as the app wires it: the registration hands a record
    // with a device ID to the session controller.
    std::unique_ptr<app::HomeController> makeHome(int retryMs = kNeverDueMs) {
        // With the default retryMs a failed registration is not tried again within a test. Tests
        // that want retries, or want to prove that none happen, pass 10 ms.
        app::SessionController* signalling = session.get();
        auto registration = std::make_unique<app::DeviceRegistration>(
            *appController, *store, deviceServer.call(), tmtest::testMachine(),
            [this, signalling](const app::DeviceRecord& device) {
                // Counts the calls of the hook, so a test can tell a registration that starts
                // signalling from a later one that must leave the running signalling alone.
                ++signallingStarts;
                signalling->startSignallingFor(device);
            });
        // The later host-service check is not part of these tests: it never comes due.
        const app::HomeTiming timing{retryMs, kNeverDueMs};
        return std::make_unique<app::HomeController>(*appController, *session, notifier,
                                                     router.get(), std::move(registration), timing);
    }

    // Has to run before the start sequence reads the preferences. Without a flag nothing is
    // written, which is the case of a first start.
    void storeWarningFlag(const std::optional<Json>& flag) {
        if (flag) {
            ASSERT_TRUE(prefs->setJson(app::prefs_keys::kShowStartServerWarning, *flag));
        }
    }

    bool bound(const char* id) {
        return server->signalling().connectionsJson()["bound"].contains(id);
    }

    // Signalling has started with the server's device ID and the device is known to the
    // signalling server by it.
    void expectSignallingAsTheServersDevice() {
        // The identity, the watchdog and the socket are in place once signalling was asked to
        // start, so they are checked at once. The binding on the server needs messages over the
        // connection, so it is waited for.
        EXPECT_EQ(session->selfId(), QString::fromLatin1(kServerId));
        EXPECT_EQ(session->connPwd(), QString::fromLatin1(kServerPwd));
        EXPECT_TRUE(session->signalling()->watchdogRunning());
        EXPECT_NE(session->signalling()->socket(), nullptr);
        EXPECT_TRUE(waitUntil([&] { return bound(kServerId); }));
    }

    std::unique_ptr<app::DeviceConfigStore> store;
    std::unique_ptr<app::SessionController> session;
    tmtest::FakeDeviceServer deviceServer;
    int signallingStarts = 0;
};

// The stored warning flag (nothing: not stored) and what the host-service warning is afterwards.
struct WarningFlagCase {
    const char* name;
    std::optional<Json> stored;
    bool showStartWarning;
};

class HomeStartWithFlagTest : public HomeStartTest,
                              public testing::WithParamInterface<WarningFlagCase> {};

TEST_P(HomeStartWithFlagTest, ARegisteredDeviceStartsSignallingWithItsIdAndTheFlagIsRead) {
    storeWarningFlag(GetParam().stored);
    deviceServer.answer = success(serverRecord());
    auto home = makeHome();

    // Runs the sequence to its end, so the checks that follow need no waiting of their own.
    tmtest::await(home->runStartSequence());

    ASSERT_EQ(deviceServer.bodies.size(), 1u);
    EXPECT_TRUE(home->registration()->announced());
    EXPECT_EQ(appController->thisDevice().connId, std::optional<std::string>(kServerId));
    expectSignallingAsTheServersDevice();
    EXPECT_FALSE(home->registrationRetryRunning());
    EXPECT_EQ(appController->showStartWarning(), GetParam().showStartWarning);
    // The server's record is what the next start loads.
    const std::optional<Json> saved = tmtest::await(store->loadDeviceConfig());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("connId", ""), kServerId);
}

// No answer is set for the fake server, so the device ends up without an ID. The flag must be read
// all the same: a failed registration may not cut the rest of the sequence short.
TEST_P(HomeStartWithFlagTest, TheFlagIsReadEvenWhenTheDeviceGetsNoId) {
    storeWarningFlag(GetParam().stored);
    auto home = makeHome();

    tmtest::await(home->runStartSequence());

    EXPECT_FALSE(home->registration()->announced());
    EXPECT_EQ(appController->showStartWarning(), GetParam().showStartWarning);
}

// The flags are stored as JSON strings, "false" and "true", and not as JSON booleans. A flag that
// was not stored counts as true, so the warning is on by default. The last argument turns the case
// names into test name suffixes, which must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Flags, HomeStartWithFlagTest,
                         testing::Values(WarningFlagCase{"StoredFalse", Json("false"), false},
                                         WarningFlagCase{"StoredTrue", Json("true"), true},
                                         WarningFlagCase{"NotStored", std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Answers that give no device record; with nothing stored the device has no ID.
struct FailedAnswer {
    const char* name;
    std::optional<Json> answer;
};

class HomeStartWithoutIdTest : public HomeStartTest,
                               public testing::WithParamInterface<FailedAnswer> {};

TEST_P(HomeStartWithoutIdTest, SignallingWaitsUntilARetryGivesTheDeviceAnId) {
    deviceServer.answer = GetParam().answer;
    // The short interval lets the retries come due within the test.
    auto home = makeHome(10);

    tmtest::await(home->runStartSequence());

    EXPECT_FALSE(home->registration()->announced());
    // No ID means no signalling: the session has no own ID, no socket and no watchdog, and only
    // the retry is running.
    EXPECT_FALSE(app::hasText(appController->thisDevice().connId));
    EXPECT_TRUE(session->selfId().isEmpty());
    EXPECT_EQ(session->signalling()->socket(), nullptr);
    EXPECT_FALSE(session->signalling()->watchdogRunning());
    EXPECT_TRUE(home->registrationRetryRunning());

    // The retry keeps asking while the server keeps failing, and still starts nothing.
    ASSERT_TRUE(waitUntil([&] { return deviceServer.bodies.size() >= 3; }));
    EXPECT_TRUE(session->selfId().isEmpty());
    EXPECT_EQ(session->signalling()->socket(), nullptr);
    EXPECT_TRUE(home->registrationRetryRunning());

    // The answer changes while the retry is running, so the next attempt succeeds without any call
    // from the test. The retry may stop a little after the registration is announced, hence the
    // separate wait for it.
    deviceServer.answer = success(serverRecord());
    ASSERT_TRUE(waitUntil([&] { return home->registration()->announced(); }));
    expectSignallingAsTheServersDevice();
    EXPECT_TRUE(waitUntil([&] { return !home->registrationRetryRunning(); }));
    EXPECT_EQ(appController->thisDevice().connId, std::optional<std::string>(kServerId));
}

// Three ways to end up without an ID: no answer at all, an answer with an error code, and a code 0
// answer whose record lacks connId.
INSTANTIATE_TEST_SUITE_P(
    Answers, HomeStartWithoutIdTest,
    testing::Values(FailedAnswer{"NoAnswer", std::nullopt},
                    FailedAnswer{"Code7", Json{{"code", 7}, {"data", Json()}, {"msg", "失败"}}},
                    FailedAnswer{"SuccessWithoutId",
                                 success(Json{{"ID", 4}, {"uuid", "uuid-server"}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeStartTest, ALaterHomePageOfTheRunRegistersNothing) {
    deviceServer.answer = success(serverRecord());
    auto first = makeHome();
    tmtest::await(first->runStartSequence());
    ASSERT_TRUE(first->registration()->announced());
    // The first page is gone before the second is made, so the knowledge that this device is
    // registered has to come from the objects both pages share. The second page has a 10 ms retry,
    // yet the count stays at one request.
    first.reset();

    auto later = makeHome(10);
    tmtest::await(later->runStartSequence());

    EXPECT_EQ(deviceServer.bodies.size(), 1u);
    EXPECT_FALSE(later->registrationRetryRunning());
    EXPECT_EQ(session->selfId(), QString::fromLatin1(kServerId));
}

// Registration follows the owner of the device. The requests go from 1 signed out, to 2 after the
// sign-in, stay at 2 for another page of the same account, and reach 3 after the sign-out.
// Signalling starts once in all that time.
TEST_F(HomeStartTest, SigningInOrOutLaterRegistersThisDeviceAgainUnderTheNewAccount) {
    deviceServer.answer = success(serverRecord());
    auto first = makeHome();
    tmtest::await(first->runStartSequence());
    ASSERT_EQ(deviceServer.bodies.size(), 1u);
    ASSERT_TRUE(appController->startSequence().settingsLoaded);

    // A sign-in: the new home page registers the running device for the account, with the
    // server's uuid and device ID, and starts nothing again.
    appController->loadLoginUser();
    // Closes the old page before its successor is made. The object itself stays alive until the
    // end of the test, so closing alone must be enough to retire it.
    first->onClose();
    auto signedIn = makeHome();
    tmtest::await(signedIn->runStartSequence());
    ASSERT_EQ(deviceServer.bodies.size(), 2u);
    // The second request carries the uuid and ID from the first answer, so the server is asked
    // about the same device and not a new one.
    EXPECT_EQ(deviceServer.bodies.back().uuid, std::optional<std::string>("uuid-server"));
    EXPECT_EQ(deviceServer.bodies.back().connId, std::optional<std::string>(kServerId));
    EXPECT_EQ(signallingStarts, 1);
    EXPECT_EQ(session->selfId(), QString::fromLatin1(kServerId));

    // Another home page for the same account registers nothing more.
    signedIn->onClose();
    auto again = makeHome();
    tmtest::await(again->runStartSequence());
    EXPECT_EQ(deviceServer.bodies.size(), 2u);

    // A sign-out is a change of owner too.
    appController->logout();
    again->onClose();
    auto signedOut = makeHome();
    tmtest::await(signedOut->runStartSequence());
    EXPECT_EQ(deviceServer.bodies.size(), 3u);
    EXPECT_EQ(signallingStarts, 1);
}

// Makes the fake server keep its answers back until the gate's opened signal is emitted. A request
// is still recorded in bodies when it arrives, so a test can wait for it and then act while the
// registration is under way.
class HomeStartInFlightTest : public HomeStartTest {
protected:
    void SetUp() override {
        HomeStartTest::SetUp();
        deviceServer.answer = success(serverRecord());
        deviceServer.gate = &gate;
    }

    tmtest::AnswerGate gate;
};

TEST_F(HomeStartInFlightTest, AStartAskedForAgainWhileRegisteringRegistersOnce) {
    storeWarningFlag(Json("false"));
    auto home = makeHome(10);

    // Starts the sequence without waiting for it. Awaiting it here would never end, because the
    // gate is opened only further down.
    home->onStart();
    ASSERT_TRUE(waitUntil([&] { return deviceServer.bodies.size() == 1; }));
    EXPECT_TRUE(home->registration()->busy());
    // The flag is read after the registration, not while it waits for the server.
    EXPECT_TRUE(appController->showStartWarning());
    home->onStart();
    // This await has to return while the gate is still closed. It shows that a start asked for
    // during a running one ends by itself and does not wait for the first.
    tmtest::await(home->runStartSequence());
    emit gate.opened();

    ASSERT_TRUE(waitUntil([&] { return home->registration()->announced(); }));
    expectSignallingAsTheServersDevice();
    EXPECT_FALSE(appController->showStartWarning());
    EXPECT_TRUE(waitUntil([&] { return !home->registrationRetryRunning(); }));
    // Three starts and a 10 ms retry were all in play during the wait, and still just one request
    // was sent.
    EXPECT_EQ(deviceServer.bodies.size(), 1u);
}

// Two registrations are under way at once, one from each page, and both are answered when the gate
// opens. The closed page must leave signalling, settings and the service check to the new one, so
// that each is done once.
TEST_F(HomeStartInFlightTest, ASignInDuringTheFirstRegistrationLeavesTheRestToTheNextHome) {
    storeWarningFlag(Json("false"));
    auto first = makeHome(10);
    first->onStart();
    ASSERT_TRUE(waitUntil([&] { return deviceServer.bodies.size() == 1; }));

    // The sign-in replaces the home page while the first start waits for the server.
    appController->loadLoginUser();
    ASSERT_TRUE(appController->loggedIn());
    // Closed while its registration is still waiting, so the first page receives its answer after
    // it has been retired.
    first->onClose();
    auto second = makeHome(10);
    second->onStart();
    ASSERT_TRUE(waitUntil([&] { return deviceServer.bodies.size() == 2; }));
    emit gate.opened();

    ASSERT_TRUE(waitUntil([&] { return appController->startSequence().settingsLoaded; }));
    expectSignallingAsTheServersDevice();
    EXPECT_EQ(signallingStarts, 1);
    EXPECT_TRUE(appController->devicePermissionLoaded());
    EXPECT_FALSE(appController->showStartWarning());
    EXPECT_TRUE(second->serviceCheckPending());
    EXPECT_FALSE(first->serviceCheckPending());
    EXPECT_FALSE(first->registrationRetryRunning());
    // The registration must be recorded for the signed-in account, although the first request was
    // sent before the sign-in. The check below it makes sure that the comparison was not between
    // two empty keys.
    EXPECT_EQ(appController->startSequence().registeredFor,
              std::optional<QString>(appController->accountKey()));
    EXPECT_FALSE(appController->accountKey().isEmpty());
    EXPECT_EQ(deviceServer.bodies.size(), 2u);
}

TEST_F(HomeStartInFlightTest, AHomeReleasedWhileRegisteringStartsNothing) {
    auto home = makeHome(10);
    // The task is kept in a variable so that the test can later ask whether it has finished, after
    // the controller that started it is gone.
    QCoro::Task<> start = home->runStartSequence();
    ASSERT_TRUE(waitUntil([&] { return deviceServer.bodies.size() == 1; }));

    home.reset();
    emit gate.opened();
    // Waits for the coroutine to end before looking. Checking earlier would pass even if the
    // sequence were about to start something.
    ASSERT_TRUE(waitUntil([&] { return start.isReady(); }));

    EXPECT_TRUE(session->selfId().isEmpty());
    EXPECT_EQ(session->signalling()->socket(), nullptr);
    // The answer was a success with an ID, yet it is not taken over, because the page that asked
    // for it no longer exists.
    EXPECT_FALSE(app::hasText(appController->thisDevice().connId));
}

}  // namespace

namespace {

// The rest of the start sequence: permissions, the upgrade date and the host-service check.
TEST_F(HomeStartTest, PermissionsAndDatesAreLoadedAndTheServiceCheckStartsTheService) {
    ASSERT_TRUE(prefs->setJson(app::prefs_keys::kShowUpgradeDialog, "2026-12-01"));
    deviceServer.answer = success(serverRecord());
    // Built by hand instead of with makeHome, because makeHome sets the service check so late that
    // it never comes due. Here the timing is reversed: no retry in practice, and the service check
    // after 10 ms.
    app::SessionController* signalling = session.get();
    auto registration = std::make_unique<app::DeviceRegistration>(
        *appController, *store, deviceServer.call(), tmtest::testMachine(),
        [signalling](const app::DeviceRecord& device) { signalling->startSignallingFor(device); });
    app::HomeController home(*appController, *session, notifier, router.get(),
                             std::move(registration), app::HomeTiming{kNeverDueMs, 10});
    tmtest::await(home.runStartSequence());
    EXPECT_TRUE(appController->devicePermissionLoaded());
    EXPECT_EQ(appController->upgradeDialogDate(), "2026-12-01");
    // The default permissions let the service start by itself, without the warning.
    EXPECT_TRUE(home.serviceCheckPending());
    // The sequence has ended but only scheduled the check, so the service is still off at this
    // point. It opens when the timer fires, which the next line waits for.
    EXPECT_FALSE(session->hostService().serviceIsOpen());
    ASSERT_TRUE(waitUntil([&] { return session->hostService().serviceIsOpen(); }));
    EXPECT_FALSE(session->hostService().warningShown());
}

TEST_F(HomeStartTest, ServiceCheckLeavesTheServiceOffWhenThePermissionIsOff) {
    ASSERT_TRUE(prefs->setJson(app::prefs_keys::kDevicePermission,
                               Json{{"serviceIsOpen", false}, {"allowScreen", true}}));
    deviceServer.answer = success(serverRecord());
    auto home = makeHome();
    tmtest::await(home->runStartSequence());
    // Called directly, since the timer from makeHome does not fire within the test. Both the
    // service and the warning must stay off: a switched-off permission means not even asking the
    // user.
    session->hostService().checkAutomaticStart();
    EXPECT_FALSE(session->hostService().serviceIsOpen());
    EXPECT_FALSE(session->hostService().warningShown());
}

// The connect tab's actions.
class ConnectActionsTest : public HomeStartTest {
protected:
    void SetUp() override {
        HomeStartTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        snacks = std::make_unique<QSignalSpy>(&notifier, &app::Notifier::snackRequested);
        // The device gets its identity without a registration, and signalling starts directly. The
        // home page is made but its start sequence is not run, so these tests see only the effect
        // of its actions.
        app::DeviceRecord self;
        self.connId = "111222333";
        self.connPwd = "456";
        appController->setThisDevice(self);
        session->startSignallingFor(self);
        home = makeHome();
    }

    // One string for each notice, with title and text joined by a slash, so a whole list of
    // notices can be compared in a single line.
    QStringList snackTexts() const {
        QStringList texts;
        for (const QList<QVariant>& args : *snacks) {
            texts << args.at(0).toString() + "/" + args.at(1).toString();
        }
        return texts;
    }

    std::unique_ptr<app::HomeController> home;
};

TEST_F(ConnectActionsTest, SignedOutConnectAsksToSignInFirst) {
    home->connect("222 333 444", "pw");
    EXPECT_EQ(snackTexts(), QStringList{"提示/登录后才能连接"});
    EXPECT_EQ(router->currentRoute(), "/login");
}

TEST_F(ConnectActionsTest, SignedInConnectPassesTheIdWithoutSpaces) {
    ASSERT_FALSE(signIn().empty());
    appController->loadLoginUser();
    ASSERT_TRUE(appController->loggedIn());
    // Typed with its groups, this device's own ID is recognised as such.
    home->connect(" 111 222 333 ", "pw");
    ASSERT_TRUE(waitUntil([&] { return !snacks->isEmpty(); }));
    EXPECT_EQ(snackTexts(), QStringList{"提示/不能连接本设备"});
    EXPECT_EQ(router->currentRoute(), "/home");
}

TEST_F(ConnectActionsTest, RecentRowOfThisDeviceDoesNothingAndAnotherConnects) {
    home->connectToRecent("111222333", "$2a$10$x");
    EXPECT_TRUE(snacks->isEmpty());
    EXPECT_EQ(session->callRole(), app::SessionController::CallRole::None);
    // The first half needs no connection, as it must do nothing. A call to another device goes
    // through the signalling server, so the connection has to be open first.
    ASSERT_TRUE(waitUntil([&] {
        return session->signalling()->state() ==
               app::SignallingClient::SignalingState::ConnectionOpen;
    }));
    home->connectToRecent("999000111", "$2a$10$x");
    ASSERT_TRUE(waitUntil(
        [&] { return session->callRole() == app::SessionController::CallRole::Calling; }));
}

// Goes through the answers to the warning in turn. Cancelling leaves the service off and the next
// attempt asks again, which brings the count to 2. Confirming starts the service, and switching
// off then stops it.
TEST_F(ConnectActionsTest, AllowControlSwitchOnlyShowsOnOnceTheServiceRuns) {
    appController->setShowStartWarning(true);
    QSignalSpy prompts(&session->hostService(), &app::HostService::warningRequested);
    home->setAllowControl(true);
    ASSERT_TRUE(waitUntil([&] { return prompts.size() == 1; }));
    EXPECT_FALSE(session->hostService().serviceIsOpen());
    session->hostService().cancelWarning();
    EXPECT_FALSE(session->hostService().serviceIsOpen());

    home->setAllowControl(true);
    ASSERT_TRUE(waitUntil([&] { return prompts.size() == 2; }));
    session->hostService().confirmWarning();
    EXPECT_TRUE(tmtest::waitUntil([&] { return session->hostService().serviceIsOpen(); }));
    home->setAllowControl(false);
    ASSERT_TRUE(waitUntil([&] { return !session->hostService().serviceIsOpen(); }));
}

}  // namespace
