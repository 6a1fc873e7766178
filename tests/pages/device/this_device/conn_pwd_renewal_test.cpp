// A new connection password: drawn securely from 100..998, used by the session at once, stored
// with a matching bcrypt hash before the user is told, sent to the account server, never logged;
// and when two renewals overlap the newer password ends up everywhere.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <QRegularExpression>
#include <algorithm>
#include <ostream>
#include <set>
#include <vector>

#include "app/core/logging/AppLog.h"
#include "app/pages/device/registration/DeviceRegistration.h"
#include "app/session/auth/ConnPwdHash.h"
#include "devserver/Fault.h"
#include "tests/pages/device/this_device/held_back_rsa_channel.h"
#include "tests/pages/device/this_device/this_device_fixture.h"

namespace {

using app::Json;
using tmtest::await;
using tmtest::waitUntil;

const std::pair<QString, QString> kStoredNotice{"提示", "连接密码更新成功"};
const std::pair<QString, QString> kNotStoredNotice{"提示", "连接密码更新失败"};

// ---- the random password ----

class RandomConnPwdTest : public tmtest::ThisDeviceFixture {};

TEST_F(RandomConnPwdTest, TheSystemSourceStaysWithinTheRangeAndVaries) {
    auto actions = makeActions(store.get());
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int pwd = actions->randomConnPwd();
        ASSERT_GE(pwd, 100) << "draw " << i;
        ASSERT_LE(pwd, 998) << "draw " << i;
        seen.insert(pwd);
    }
    // 2000 uniform draws from 899 values give about 800 different ones; a constant or narrow
    // source gives far fewer.
    EXPECT_GT(seen.size(), 600u);
}

TEST_F(RandomConnPwdTest, DrawsMapOntoTheRangeInOrder) {
    struct Case {
        int draw;
        int password;
    };
    for (const Case c : {Case{0, 100}, Case{1, 101}, Case{449, 549}, Case{898, 998}}) {
        auto actions = makeActions(store.get(), {c.draw});
        EXPECT_EQ(actions->randomConnPwd(), c.password) << "draw " << c.draw;
    }
}

// ---- renewal ----

class ConnPwdRenewalTest : public tmtest::ThisDeviceFixture {
protected:
    void SetUp() override {
        ThisDeviceFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        registerThisDevice();
    }

    // The password is in force everywhere: the session, this device's record in memory and on
    // disk, the server's record and the last update the server received; every hash verifies.
    void expectEverywhere(const std::string& pwd) {
        const QString qpwd = QString::fromStdString(pwd);
        EXPECT_EQ(session->connPwd(), qpwd);

        const app::DeviceRecord& device = appController->thisDevice();
        EXPECT_EQ(device.connPwd, pwd);
        ASSERT_TRUE(device.cryptConnPwd);
        EXPECT_TRUE(app::verifyConnPwd(qpwd, QString::fromStdString(*device.cryptConnPwd)));

        const std::optional<Json> stored = storedRecordFromDisk();
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)["connPwd"], pwd);
        EXPECT_EQ((*stored)["connId"], kDeviceId);
        EXPECT_TRUE(app::verifyConnPwd(
            qpwd, QString::fromStdString((*stored)["cryptConnPwd"].get<std::string>())));

        const std::vector<Json> bodies = updateBodies();
        ASSERT_FALSE(bodies.empty());
        EXPECT_EQ(bodies.back()["connPwd"], pwd);
        EXPECT_EQ(bodies.back()["uuid"], *device.uuid);
        EXPECT_TRUE(app::verifyConnPwd(
            qpwd, QString::fromStdString(bodies.back()["cryptConnPwd"].get<std::string>())));

        const Json onServer = serverRecord();
        EXPECT_EQ(onServer["connPwd"], pwd);
        EXPECT_EQ(onServer["cryptConnPwd"], bodies.back()["cryptConnPwd"]);
    }

    // Decrypts a stored "device_config" text.
    std::optional<Json> decrypt(const std::string& cipherText) {
        const auto text = await(crypto.decrypt(QString::fromStdString(cipherText)));
        if (!text) {
            return std::nullopt;
        }
        return Json::parse(text->toStdString());
    }
};

TEST_F(ConnPwdRenewalTest, TheNewPasswordIsUsedStoredAndSentAndTheNoticeFollowsTheStore) {
    auto actions = makeActions(store.get(), {381});
    const std::optional<std::string> before = prefs->getString(app::prefs_keys::kDeviceConfig);
    // What is stored at the moment the user is told.
    std::optional<std::string> storedAtNotice;
    QObject::connect(&notifier, &app::Notifier::snackRequested,
                     [&] { storedAtNotice = prefs->getString(app::prefs_keys::kDeviceConfig); });

    await(actions->renewConnPwd());

    expectEverywhere("481");
    EXPECT_EQ(shownSnacks(), (std::vector{kStoredNotice}));
    ASSERT_TRUE(storedAtNotice);
    EXPECT_NE(storedAtNotice, before);
    const std::optional<Json> atNotice = decrypt(*storedAtNotice);
    ASSERT_TRUE(atNotice);
    EXPECT_EQ((*atNotice)["connPwd"], "481");
    EXPECT_TRUE(app::verifyConnPwd(
        "481", QString::fromStdString((*atNotice)["cryptConnPwd"].get<std::string>())));
}

TEST_F(ConnPwdRenewalTest, TheSessionTakesThePasswordBeforeAnythingIsStored) {
    auto actions = makeActions(store.get(), {5});
    QSignalSpy refreshed(session.get(), &app::SessionController::refreshed);

    auto renewal = actions->renewConnPwd();

    // The store answers on a later turn of the event loop: nothing is stored yet.
    EXPECT_EQ(session->connPwd(), "105");
    EXPECT_GE(refreshed.size(), 1);
    EXPECT_TRUE(shownSnacks().empty());
    await(std::move(renewal));
    expectEverywhere("105");
}

TEST_F(ConnPwdRenewalTest, ThePasswordAndItsHashNeverReachTheLog) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(512);
    sink->set_level(spdlog::level::trace);
    sink->set_pattern("%v");
    spdlog::logger& appLog = app::AppLog::logger();
    spdlog::logger& requestLog = app::AppLog::requestLogger();
    appLog.sinks().push_back(sink);
    requestLog.sinks().push_back(sink);
    auto actions = makeActions(store.get(), {634});

    await(actions->renewConnPwd());

    for (spdlog::logger* log : {&appLog, &requestLog}) {
        auto& sinks = log->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    const std::string hash = *appController->thisDevice().cryptConnPwd;
    const std::vector<std::string> messages = sink->last_formatted();
    // The renewal logs its outcome, so the sink did see the renewal's messages.
    ASSERT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("renewed and stored") != std::string::npos;
    }));
    // "734" standing alone; digits of times, fractions and addresses do not count.
    const QRegularExpression password(QStringLiteral("(^|[^0-9.:+-])734($|[^0-9])"));
    for (const std::string& message : messages) {
        EXPECT_EQ(message.find(hash), std::string::npos) << message;
        EXPECT_FALSE(password.match(QString::fromStdString(message)).hasMatch()) << message;
    }
}

// When the second renewal starts, relative to the first.
struct OverlapCase {
    const char* name;
    bool startAtFirstNotice;  // else at once, while the first is storing
    std::vector<std::pair<QString, QString>> notices;
    friend void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
};

class OverlappingRenewalTest : public ConnPwdRenewalTest,
                               public testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingRenewalTest, TheSecondPasswordWinsEverywhere) {
    auto actions = makeActions(store.get(), {0, 898});
    std::optional<QCoro::Task<>> second;
    QMetaObject::Connection atNotice;
    if (GetParam().startAtFirstNotice) {
        // The first is stored and about to tell the server.
        atNotice = QObject::connect(&notifier, &app::Notifier::snackRequested, [&] {
            if (!second) {
                second.emplace(actions->renewConnPwd());
            }
        });
    }

    auto first = actions->renewConnPwd();
    if (!GetParam().startAtFirstNotice) {
        ASSERT_EQ(session->connPwd(), "100");
        second.emplace(actions->renewConnPwd());
    }
    await(std::move(first));
    QObject::disconnect(atNotice);
    ASSERT_TRUE(second);
    await(std::move(*second));

    expectEverywhere("998");
    EXPECT_EQ(shownSnacks(), GetParam().notices);
    // No update with the older password reached the server after the newer one.
    const std::vector<Json> bodies = updateBodies();
    const auto newest = std::find_if(bodies.begin(), bodies.end(),
                                     [](const Json& body) { return body["connPwd"] == "998"; });
    ASSERT_NE(newest, bodies.end());
    EXPECT_TRUE(std::none_of(newest, bodies.end(),
                             [](const Json& body) { return body["connPwd"] == "100"; }));
}

INSTANTIATE_TEST_SUITE_P(
    , OverlappingRenewalTest,
    testing::Values(
        // The first password is never reported: the second replaced it before it was stored.
        OverlapCase{"WhileTheFirstIsStored", false, {kStoredNotice}},
        OverlapCase{"WhileTheFirstIsSentToTheServer", true, {kStoredNotice, kStoredNotice}}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// ---- a server that does not take the password ----

TEST_F(ConnPwdRenewalTest, APasswordTheServerMissedIsSentAgainUntilItHasIt) {
    // Two sends get no answer, the third a refusal.
    server->state().faults.set("/base/updateDeviceByApp", devserver::Fault::Http500, 2);
    auto actions = makeActions(store.get(), {381}, 300);

    await(actions->renewConnPwd());
    EXPECT_EQ(serverRecord()["connPwd"], kFirstPwd);
    EXPECT_TRUE(actions->resendPending());
    // The user was told about the store, which worked.
    EXPECT_EQ(shownSnacks(), (std::vector{kStoredNotice}));
    ASSERT_TRUE(waitUntil([&] { return updateBodies().size() == 2; }));
    server->state().faults.set("/base/updateDeviceByApp", devserver::Fault::Code7, 1);
    EXPECT_EQ(serverRecord()["connPwd"], kFirstPwd);

    ASSERT_TRUE(waitUntil([&] { return !actions->resendPending(); }));
    expectEverywhere("481");
    EXPECT_EQ(updateBodies().size(), 4u);
    // Once the server has it, nothing more is sent.
    EXPECT_FALSE(waitUntil([&] { return updateBodies().size() > 4; }, 700));
}

TEST_F(ConnPwdRenewalTest, TheNextStartDoesNotTakeBackAPasswordTheServerMissed) {
    server->state().faults.set("/base/updateDeviceByApp", devserver::Fault::Http500, std::nullopt);
    auto actions = makeActions(store.get(), {381});
    await(actions->renewConnPwd());
    ASSERT_EQ(serverRecord()["connPwd"], kFirstPwd);
    // The app ends before the server was told.
    actions.reset();

    app::AppController nextRun(*prefs, store.get());
    app::DeviceRegistration registration(
        nextRun, *store, app::DeviceRegistration::throughApi(*client), testDeviceInfo(), {});
    await(registration.setUpThisDevice());

    ASSERT_TRUE(registration.registeredWithServer());
    EXPECT_EQ(nextRun.thisDevice().connPwd, std::optional<std::string>("481"));
    EXPECT_EQ(nextRun.thisDevice().connId, std::optional<std::string>(kDeviceId));
    EXPECT_EQ(serverRecord()["connPwd"], "481");
    const std::optional<Json> stored = storedRecordFromDisk();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["connPwd"], "481");
    ASSERT_TRUE((*stored)["cryptConnPwd"].is_string());
    EXPECT_TRUE(app::verifyConnPwd(
        "481", QString::fromStdString((*stored)["cryptConnPwd"].get<std::string>())));
}

// Runs the renewals one after the other and notes when all have ended.
QCoro::Task<> runToEnd(std::vector<QCoro::Task<>> renewals, bool* finished) {
    for (QCoro::Task<>& renewal : renewals) {
        co_await std::move(renewal);
    }
    *finished = true;
}

// Stores whose encryptions wait until the test releases them.
class HeldBackStoreTest : public ConnPwdRenewalTest {
protected:
    void SetUp() override {
        ConnPwdRenewalTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        QString error;
        ASSERT_TRUE(await(heldCrypto.loadAppKeyPair(tmtest::CryptoFixture::containerBase64(),
                                                    tmtest::CryptoFixture::kPassword, &error)))
            << error.toStdString();
        heldStore = std::make_unique<app::DeviceConfigStore>(heldCrypto, *prefs);
        heldApp = std::make_unique<app::AppController>(*prefs, heldStore.get());
        heldApp->setThisDevice(appController->thisDevice());
        actions = std::make_unique<app::ThisDeviceActions>(
            *heldApp, *session, *client, notifier, heldStore.get(), [](const QString&) {},
            [this] { return draws.at(drawn++); });
    }

    // Whenever the encryptions under way have all been answered, the newest is released first,
    // until the renewals have ended.
    void releaseNewestFirstUntil(const bool& finished) {
        while (!finished) {
            ASSERT_TRUE(waitUntil(
                [&] { return finished || (channel.inFlight() == 0 && channel.held() > 0); }));
            if (!finished) {
                channel.releaseNewest();
            }
        }
    }

    std::vector<int> draws{0, 898};
    std::size_t drawn = 0;
    tmtest::HeldBackRsaChannel channel{messenger};
    app::AppCrypto heldCrypto{&channel.messenger()};
    std::unique_ptr<app::DeviceConfigStore> heldStore;
    std::unique_ptr<app::AppController> heldApp;
    std::unique_ptr<app::ThisDeviceActions> actions;
};

TEST_F(HeldBackStoreTest, AnOlderStoreThatFinishesLaterDoesNotBringItsPasswordBack) {
    bool finished = false;
    std::vector<QCoro::Task<>> renewals;
    renewals.push_back(actions->renewConnPwd());
    renewals.push_back(actions->renewConnPwd());
    auto both = runToEnd(std::move(renewals), &finished);
    releaseNewestFirstUntil(finished);
    await(std::move(both));

    EXPECT_EQ(session->connPwd(), "998");
    EXPECT_EQ(heldApp->thisDevice().connPwd, "998");
    const std::optional<Json> stored = storedRecordFromDisk();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["connPwd"], "998");
    EXPECT_TRUE(app::verifyConnPwd(
        "998", QString::fromStdString((*stored)["cryptConnPwd"].get<std::string>())));
    ASSERT_FALSE(updateBodies().empty());
    EXPECT_EQ(updateBodies().back()["connPwd"], "998");
    EXPECT_EQ(serverRecord()["connPwd"], "998");
    EXPECT_EQ(shownSnacks(), (std::vector{kStoredNotice}));
}

TEST_F(HeldBackStoreTest, ARecordReplacedDuringTheStoreGetsThePasswordBack) {
    bool finished = false;
    std::vector<QCoro::Task<>> renewals;
    renewals.push_back(actions->renewConnPwd());
    auto renewal = runToEnd(std::move(renewals), &finished);
    ASSERT_TRUE(waitUntil([&] { return channel.inFlight() == 0 && channel.held() == 1; }));
    // Meanwhile this device's record is replaced by one with the old password (as a registration
    // answer would), and the device went online.
    app::DeviceRecord replaced = heldApp->thisDevice();
    replaced.connPwd = kFirstPwd;
    replaced.cryptConnPwd.reset();
    replaced.status = 1;
    heldApp->setThisDevice(replaced);
    releaseNewestFirstUntil(finished);
    await(std::move(renewal));

    const std::optional<Json> stored = storedRecordFromDisk();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["connPwd"], "100");
    EXPECT_EQ((*stored)["status"], 1);
    EXPECT_TRUE(app::verifyConnPwd(
        "100", QString::fromStdString((*stored)["cryptConnPwd"].get<std::string>())));
    EXPECT_EQ(heldApp->thisDevice().connPwd, "100");
    EXPECT_EQ(updateBodies().back()["connPwd"], "100");
    EXPECT_EQ(shownSnacks(), (std::vector{kStoredNotice}));
}

// How the store fails.
struct StoreFailureCase {
    const char* name;
    bool withoutStore;  // else a store whose encryption has no key
    friend void PrintTo(const StoreFailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailedStoreTest : public ConnPwdRenewalTest,
                        public testing::WithParamInterface<StoreFailureCase> {};

TEST_P(FailedStoreTest, TheUserIsToldAndTheSessionAndServerStillHaveThePassword) {
    app::AppCrypto withoutKey{&messenger};
    app::DeviceConfigStore failing(withoutKey, *prefs);
    app::DeviceConfigStore* used = GetParam().withoutStore ? nullptr : &failing;
    // This device's record as the registration stored it.
    ASSERT_TRUE(await(store->saveDeviceConfig(app::writeRecord(appController->thisDevice()))));
    const std::optional<std::string> before = prefs->getString(app::prefs_keys::kDeviceConfig);
    app::AppController failingApp(*prefs, used);
    failingApp.setThisDevice(appController->thisDevice());
    auto actions = std::make_unique<app::ThisDeviceActions>(
        failingApp, *session, *client, notifier, used, [](const QString&) {}, [] { return 99; });

    await(actions->renewConnPwd());

    EXPECT_EQ(shownSnacks(), (std::vector{kNotStoredNotice}));
    EXPECT_EQ(session->connPwd(), "199");
    EXPECT_EQ(prefs->getString(app::prefs_keys::kDeviceConfig), before);
    ASSERT_FALSE(updateBodies().empty());
    EXPECT_EQ(updateBodies().back()["connPwd"], "199");
    EXPECT_EQ(serverRecord()["connPwd"], "199");
}

INSTANTIATE_TEST_SUITE_P(, FailedStoreTest,
                         testing::Values(StoreFailureCase{"EncryptionFails", false},
                                         StoreFailureCase{"NoStore", true}),
                         [](const testing::TestParamInfo<StoreFailureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
