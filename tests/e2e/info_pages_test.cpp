// The information pages in the running program: the agreement behind the first-run consent, the
// daily upgrade offer on the home page, and feedback sent from the Mine tab.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/ui_flows.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

const QString kHomeOpened = QStringLiteral("route replace all with /home");
const char* kPhone = "13800000000";
const char* kPassword = "secret-123";

// Points of the 1280 × 740 main window (window coordinates).
constexpr int kAgreementLinkX = 530,
              kAgreementLinkY = 390;  // the consent's "《用户协议 与 隐私政策》"
constexpr int kConsentAcceptX = 785, kConsentAcceptY = 464;  // the consent's "同意，开始使用"
constexpr int kBackArrowX = 23, kBackArrowY = 24;            // a page header's back arrow
constexpr int kUpgradeLaterX = 724, kUpgradeLaterY = 426;    // the upgrade prompt's "以后再说"

class InfoPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        ASSERT_TRUE(server.ok()) << "devserver did not start";
        server.configure(app);
    }
    e2e::VirtualDisplay display;
    e2e::DevServerProcess server{{"--account", QString("%1:%2").arg(kPhone, kPassword)}};
    e2e::AppInstance app{display.display()};
};

TEST_F(InfoPages, ConsentLinkShowsTheAgreementAndBackReturnsToTheConsent) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("privacy consent dialog shown")) << app.output().toStdString();
    ASSERT_TRUE(app.waitForWindow());
    QThread::msleep(500);  // the dialog fades in
    // One click: a second one would open the page twice.
    ASSERT_TRUE(app.click(kAgreementLinkX, kAgreementLinkY));
    ASSERT_TRUE(app.waitForOutput("route push /agreement")) << app.output().toStdString();
    // The page asks the server for the text, and the answer carries it.
    ASSERT_TRUE(app.waitForOutput("\"content\": \"用户服务协议与隐私政策"))
        << app.output().toStdString();
    QThread::msleep(800);  // the page fades in
    // The page is on top, not under the consent: where "同意，开始使用" was, nothing answers.
    ASSERT_TRUE(app.click(kConsentAcceptX, kConsentAcceptY));
    QThread::msleep(1000);
    EXPECT_FALSE(app.output().contains(kHomeOpened));

    ASSERT_TRUE(app.click(kBackArrowX, kBackArrowY));
    QThread::msleep(800);  // the page fades out
    // The consent is back and answers: accepting it leads home and is stored.
    ASSERT_TRUE(app.clickUntil(kConsentAcceptX, kConsentAcceptY, kHomeOpened))
        << app.output().toStdString();
    EXPECT_TRUE(app.preferences().contains("showPrivacyDialog"));
}

TEST_F(InfoPages, GreaterVersionIsOfferedAfterTheHomePageOncePerDay) {
    const std::string offerUrl = "https://download.telmora.example/e2e-offer";
    ASSERT_TRUE(server.send("POST", "/__test/upgradeVersion",
                            {{"versionCode", "99999999"}, {"downloadUrl", offerUrl}}));
    ASSERT_TRUE(app.writePreferences({{"showPrivacyDialog", "\"false\""}}));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput(kHomeOpened)) << app.output().toStdString();
    QElapsedTimer sinceHome;
    sinceHome.start();
    ASSERT_TRUE(app.waitForOutput("upgrade check at", 40000)) << app.output().toStdString();
    // The check waits about ten seconds after the home page; it can only show up later under load.
    EXPECT_GE(sinceHome.elapsed(), 8000);
    ASSERT_TRUE(app.waitForOutput(QString::fromStdString(offerUrl))) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains("no upgrade offer")) << app.output().toStdString();
    // The prompt is up: its "以后再说" answers.
    ASSERT_TRUE(app.clickUntil(kUpgradeLaterX, kUpgradeLaterY, "onCancel"))
        << app.output().toStdString();
    bool asked = false;
    for (const auto& request : server.hook("GET", "/__test/requests").value_or(nlohmann::json())) {
        asked = asked || request.value("path", "") == "/api/base/checkAppVersion";
    }
    EXPECT_TRUE(asked);
    ASSERT_TRUE(app.stop());

    // The same day again: no second check, and the server is not asked.
    ASSERT_TRUE(server.hook("DELETE", "/__test/requests"));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("已经检查升级过，不再检查", 40000)) << app.output().toStdString();
    EXPECT_FALSE(app.output().contains(QString::fromStdString(offerUrl)));
    const auto requests = server.hook("GET", "/__test/requests");
    ASSERT_TRUE(requests);
    for (const auto& request : *requests) {
        EXPECT_NE(request.value("path", ""), "/api/base/checkAppVersion");
    }
}

}  // namespace
