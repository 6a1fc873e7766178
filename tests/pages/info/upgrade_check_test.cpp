// The daily upgrade check: its day rule on an injected clock, what the answer offers, and the
// prompt's buttons.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/core/state/AppController.h"
#include "app/pages/version/UpgradeRules.h"
#include "app/pages/version/VersionInfoController.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "telmora/messenger.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;

const QDateTime kNoon(QDate(2024, 3, 10), QTime(12, 0));

TEST(UpgradeRules, ACheckIsDueOnceAWholeDayHasPassed) {
    struct Case {
        QString last;
        bool due;
    };
    // The limit is exact to the millisecond: 86,399,999 ms after the last check is too soon,
    // 86,400,000 ms is due. The stored text therefore has to keep milliseconds, since cutting the
    // first of these to whole seconds would make it a full day. Text that cannot be read as a time
    // counts as due, so a missing or damaged value leads to a check instead of blocking it.
    const Case cases[] = {
        {"0000-00-00", true},
        {"", true},
        {"not a time", true},
        {app::upgradeCheckTimeText(kNoon), false},
        {app::upgradeCheckTimeText(kNoon.addSecs(-3600)), false},
        {app::upgradeCheckTimeText(kNoon.addMSecs(-86400000 + 1)), false},
        {app::upgradeCheckTimeText(kNoon.addMSecs(-86400000)), true},
        {app::upgradeCheckTimeText(kNoon.addDays(-30)), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::upgradeCheckDue(c.last, kNoon), c.due) << c.last.toStdString();
    }
}

TEST(UpgradeRules, OnlyAGreaterWholeBuildNumberIsAnUpgrade) {
    struct Case {
        const char* offered;
        const char* running;
        bool newer;
    };
    // The numbers are compared by value: as text, "1000" would sort below "999". Forms such as "
    // 300" and "+300" are refused, although a lenient number parser would take both for 300.
    const Case cases[] = {
        {"300", "201", true},      {"201", "201", false}, {"200", "201", false},
        {"1000", "999", true},     {"", "201", false},    {"abc", "201", false},
        {"300", "Unknown", false}, {"-5", "1", false},    {"+300", "201", false},
        {" 300", "201", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::isNewerBuild(c.offered, c.running), c.newer)
            << c.offered << " over " << c.running;
    }
}

TEST(UpgradeRules, TheAnswerGivesTheLatestVersionAndTheOffer) {
    const Json envelope = Json::parse(R"({"code":0,"data":{"upgradeVersion":{"appName":"tm",
        "title":"发现新版本","content":"修复问题","versionName":"3.0.0","versionCode":"300",
        "downloadUrl":"https://d.example/tm","isForce":true}}})");
    const auto read = app::readVersionAnswer(envelope);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->latest.appName, "tm");
    // The answer holds no package name of its own, so the app name fills both fields.
    EXPECT_EQ(read->latest.packageName, "tm");
    EXPECT_EQ(read->latest.versionName, "3.0.0");
    EXPECT_EQ(read->latest.buildNumber, "300");
    EXPECT_EQ(read->latest.buildSignature, "");
    // The answer carries isForce true, yet the offer's last member stays false. The content string
    // becomes a list of one entry.
    EXPECT_EQ(read->offer,
              (app::UpgradeOffer{"发现新版本", {"修复问题"}, "https://d.example/tm", false}));
    // An empty record still counts as an answer. Its missing content becomes a list holding one
    // empty string, not an empty list, and the missing address stays nullopt. There is no result
    // when upgradeVersion itself is absent, with or without a data object around it.
    const auto bare = app::readVersionAnswer(Json::parse(R"({"data":{"upgradeVersion":{}}})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->latest.versionName, "");
    EXPECT_EQ(bare->offer, (app::UpgradeOffer{"", {""}, std::nullopt, false}));
    EXPECT_FALSE(app::readVersionAnswer(Json::parse(R"({"code":0,"data":{}})")));
    EXPECT_FALSE(app::readVersionAnswer(Json::parse(R"({"code":0})")));
}

TEST(UpgradeRules, TheVersionPageLines) {
    app::AppVersion current;
    current.versionName = "2.0.1";
    current.buildNumber = "201";
    EXPECT_EQ(app::currentVersionText(current), "版本信息：2.0.1(201)");
    EXPECT_EQ(app::latestVersionText(current, app::AppVersion{}), "最新版本:Unknown(Unknown)");
    app::AppVersion latest = current;
    EXPECT_EQ(app::latestVersionText(current, latest), "已经是最新版本");
    latest.versionName = "3.0.0";
    latest.buildNumber = "300";
    EXPECT_EQ(app::latestVersionText(current, latest), "最新版本:3.0.0(300)");
}

// Runs the controller against the test server while the test holds the clock, the running version
// and the url launcher channel, whose calls land in launched. A test sets the server's record and
// the clock first, then calls controller(), which starts the check.
class UpgradeCheckTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        messenger.setMethodHandler(
            kUrlLauncherChannel, [this](const telmora::MethodCall& call, const telmora::Reply& r) {
                launched << call.argument(QStringLiteral("url")).toString();
                r.success(true);
            });
        startApp([](app::AppServices&) {
            return std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}}};
        });
        current.appName = "telmora_remote";
        current.packageName = "com.telmora.dorvel";
        current.versionName = "2.0.1";
        current.buildNumber = "201";
    }
    // A failed assertion in here ends only this helper, not the calling test. The version name is
    // 3.0.0 whatever build number is passed.
    void offer(const char* versionCode, const char* downloadUrl = "https://d.example/tm") {
        QString error;
        ASSERT_TRUE(server->state().info.setUpgradeOffer(Json{{"versionCode", versionCode},
                                                              {"versionName", "3.0.0"},
                                                              {"title", "发现新版本"},
                                                              {"content", "修复问题"},
                                                              {"downloadUrl", downloadUrl},
                                                              {"offerToAll", true}},
                                                         &error))
            << error.toStdString();
    }
    // Starts the controller before handing it over, so the caller has to prepare the offer and the
    // stored time beforehand. The clock is read through the fixture, so a later change of now also
    // reaches controllers that already exist.
    std::unique_ptr<app::VersionInfoController> controller() {
        app::VersionInfoController::Options options;
        options.checkDelay = std::chrono::milliseconds(10);
        options.now = [this] { return now; };
        auto made = std::make_unique<app::VersionInfoController>(*appController, *client,
                                                                 &messenger, current, options);
        made->onStart();
        return made;
    }
    std::vector<Json> checks() {
        std::vector<Json> found;
        for (const Json& request : requests()) {
            if (request["path"] == "/api/base/checkAppVersion") {
                found.push_back(request);
            }
        }
        return found;
    }

    telmora::Messenger messenger;
    QStringList launched;
    app::AppVersion current;
    QDateTime now = kNoon;
};

TEST_F(UpgradeCheckTest, TheFirstCheckAsksTheServerAndStoresItsTime) {
    offer("300");
    auto version = controller();
    ASSERT_TRUE(tmtest::waitUntil([&] { return version->offer().has_value(); }));
    const auto sent = checks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["query"], (Json{{"appName", "telmora_remote"},
                                      {"packageName", "com.telmora.dorvel"},
                                      {"versionName", "2.0.1"},
                                      {"versionCode", "201"},
                                      {"os", app::operatingSystemName().toStdString()}}));
    EXPECT_EQ(prefs->getJson(app::prefs_keys::kShowUpgradeDialog),
              std::optional<Json>(app::upgradeCheckTimeText(kNoon).toStdString()));
    EXPECT_EQ(version->latestText(), "最新版本:3.0.0(300)");
    EXPECT_EQ(version->pendingOffer()["title"], "发现新版本");
    EXPECT_EQ(version->pendingOffer()["contents"], QStringList{"修复问题"});
}

TEST_F(UpgradeCheckTest, AtMostOneCheckADay) {
    offer("300");
    {
        // The block ends the first controller before appController is replaced, since it was given
        // a reference to the old one.
        auto first = controller();
        ASSERT_TRUE(tmtest::waitUntil([&] { return first->offer().has_value(); }));
    }
    // A new start reads the stored time, as the home page does.
    appController = std::make_unique<app::AppController>(*prefs, nullptr);
    tmtest::await(appController->loadUpgradeDialogTime());
    now = kNoon.addSecs(23 * 3600);
    auto sameDay = controller();
    // A condition that never holds turns waitUntil into a plain wait. 300 ms is far more than the
    // 10 ms check delay, so a check that was due should have shown up in the count below.
    tmtest::waitUntil([] { return false; }, 300);
    EXPECT_EQ(checks().size(), 1u);
    EXPECT_FALSE(sameDay->offer());

    // Exactly 24 hours is the first moment a check is due. sameDay is still alive and sees the new
    // time too, so the count of two also shows that it has not asked again by then.
    now = kNoon.addSecs(24 * 3600);
    auto nextDay = controller();
    ASSERT_TRUE(tmtest::waitUntil([&] { return nextDay->offer().has_value(); }));
    EXPECT_EQ(checks().size(), 2u);
}

TEST_F(UpgradeCheckTest, TheSameOrAnOlderBuildIsNotOffered) {
    for (const char* code : {"201", "150"}) {
        offer(code);
        // The pass before stored kNoon and the clock has not moved, so without this reset the
        // second build would not be asked about.
        appController->storeUpgradeCheckTime("0000-00-00");
        auto version = controller();
        // No offer is expected, so the arrival of the latest build is the sign that the answer was
        // handled.
        ASSERT_TRUE(tmtest::waitUntil([&] { return version->latest().buildNumber == code; }));
        tmtest::waitUntil([] { return false; }, 100);
        EXPECT_FALSE(version->offer()) << code;
        EXPECT_TRUE(version->pendingOffer().isEmpty());
        // Build 150 is older than 201 but is still shown as the latest version, because this line
        // does not need a greater number as the offer does. QLatin1String makes the test compare
        // characters; two bare pointers would compare addresses.
        EXPECT_EQ(version->latestText(), code == QLatin1String("201")
                                             ? QString("已经是最新版本")
                                             : QString("最新版本:3.0.0(150)"));
    }
}

TEST_F(UpgradeCheckTest, NoUpgradeRecordLeavesTheLatestUnknownButStillWaitsADay) {
    auto version = controller();
    ASSERT_TRUE(tmtest::waitUntil([&] { return checks().size() == 1; }));
    tmtest::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(version->offer());
    EXPECT_EQ(version->latestText(), "最新版本:Unknown(Unknown)");
    // The time of the check is stored even though nothing was offered, so the next start has to
    // wait a day.
    EXPECT_FALSE(app::upgradeCheckDue(appController->upgradeDialogDate(), kNoon));
}

TEST_F(UpgradeCheckTest, UpgradeOpensOnlyAnHttpsAddressInTheBrowser) {
    offer("300");
    auto version = controller();
    ASSERT_TRUE(tmtest::waitUntil([&] { return version->offer().has_value(); }));
    version->acceptUpgrade();
    ASSERT_TRUE(tmtest::waitUntil([&] { return !launched.isEmpty(); }));
    EXPECT_EQ(launched, QStringList{"https://d.example/tm"});
    EXPECT_FALSE(version->offer());

    // Both addresses still bring up the prompt; it is accepting that opens nothing. launched keeps
    // its one entry from the https case, and the prompt closes all the same.
    for (const char* address : {"http://d.example/tm", "file:///tmp/tm.sh"}) {
        offer("300", address);
        appController->storeUpgradeCheckTime("0000-00-00");
        auto unsafe = controller();
        ASSERT_TRUE(tmtest::waitUntil([&] { return unsafe->offer().has_value(); }));
        unsafe->acceptUpgrade();
        tmtest::waitUntil([] { return false; }, 100);
        EXPECT_EQ(launched.size(), 1) << address;
        EXPECT_FALSE(unsafe->offer());
    }
}

TEST_F(UpgradeCheckTest, LaterClosesThePromptAndOpensNothing) {
    offer("300");
    auto version = controller();
    ASSERT_TRUE(tmtest::waitUntil([&] { return version->offer().has_value(); }));
    version->declineUpgrade();
    EXPECT_FALSE(version->offer());
    tmtest::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(launched.isEmpty());
}

}  // namespace
