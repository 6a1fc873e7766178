// The information pages in the running program: the agreement behind the first-run consent, the
// daily upgrade offer on the home page, and feedback sent from the Mine tab.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QThread>
#include <vector>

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
// The feedback flow's points, measured on screen pictures of the window under Xvfb (the e2e
// snapshot program's picture of the screen, less the window's place on it): the Mine tab's
// "问题反馈" is the third row of the card "常用功能" (rows 48 apart, the first at y 224); on the
// feedback page, the problem text field (y 70 to 220), the lines of "手机" and "Email", and "提交"
// at the bottom.
constexpr QPoint kFeedbackEntry{640, 320};
constexpr QPoint kProblemField{640, 140};
constexpr QPoint kFeedbackPhone{640, 269};
constexpr QPoint kFeedbackEmail{640, 326};
constexpr QPoint kFeedbackSubmit{640, 675};

const QString kFeedbackEndpoint = QStringLiteral("/base/createFeedbackByApp");
const QString kFeedbackClosed = QStringLiteral("route back from /feedback to /home");

// What the user types into the feedback page.
struct FeedbackInput {
    std::string content;
    std::string phone;
    std::string email;

    nlohmann::json body() const {
        return {{"content", content}, {"email", email}, {"phone", phone}};
    }
};

class InfoPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        ASSERT_TRUE(server.ok()) << "devserver did not start";
        server.configure(app);
    }

    // Starts the app signed in, and opens the feedback page from the Mine tab.
    void openFeedbackSignedIn() {
        ASSERT_TRUE(app.writePreferences({{"showPrivacyDialog", "\"false\""}}));
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForOutput(kHomeOpened)) << app.output().toStdString();
        ASSERT_TRUE(app.waitForWindow());
        ASSERT_TRUE(e2e::signInThroughLoginPage(app, server, kPhone, kPassword))
            << app.output().toStdString();
        ASSERT_TRUE(app.clickUntil(e2e::points::kMineTabX, e2e::points::kMineTabY, "home tab 3"))
            << app.output().toStdString();
        ASSERT_TRUE(app.clickUntil(kFeedbackEntry.x(), kFeedbackEntry.y(), "route push /feedback"))
            << app.output().toStdString();
        QThread::msleep(800);  // the page slides in
    }

    void fillFeedback(const FeedbackInput& input) {
        const std::pair<QPoint, const std::string*> fields[] = {
            {kProblemField, &input.content},
            {kFeedbackPhone, &input.phone},
            {kFeedbackEmail, &input.email},
        };
        for (const auto& [point, text] : fields) {
            ASSERT_TRUE(app.click(point.x(), point.y()));
            ASSERT_TRUE(app.type(QString::fromStdString(*text)));
        }
    }

    // The feedback the server holds, as {content, phone, email}.
    std::vector<FeedbackInput> receivedFeedback() {
        std::vector<FeedbackInput> received;
        const auto all = server.hook("GET", "/__test/feedback");
        EXPECT_TRUE(all && all->is_array()) << (all ? all->dump() : "no answer");
        if (!all || !all->is_array()) {
            return received;
        }
        for (const auto& entry : *all) {
            received.push_back(
                {entry.value("content", ""), entry.value("phone", ""), entry.value("email", "")});
        }
        return received;
    }

    // The bodies of the feedback requests the server was sent, refused ones too.
    std::vector<nlohmann::json> sentFeedbackBodies() {
        std::vector<nlohmann::json> bodies;
        for (const auto& request :
             server.hook("GET", "/__test/requests").value_or(nlohmann::json())) {
            if (request.value("path", "") == "/api" + kFeedbackEndpoint.toStdString()) {
                bodies.push_back(nlohmann::json::parse(request.value("body", ""), nullptr, false));
            }
        }
        return bodies;
    }

    void expectAliveThenStopCleanly() {
        EXPECT_TRUE(app.running()) << app.faults().join('\n').toStdString();
        EXPECT_TRUE(app.stop()) << app.output().right(4000).toStdString();
        EXPECT_TRUE(app.faults().isEmpty()) << app.faults().join('\n').toStdString();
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

bool operator==(const FeedbackInput& a, const FeedbackInput& b) {
    return a.content == b.content && a.phone == b.phone && a.email == b.email;
}

void PrintTo(const FeedbackInput& input, std::ostream* out) {
    *out << "{" << input.content << " | " << input.phone << " | " << input.email << "}";
}

TEST_F(InfoPages, FeedbackFromTheMineTabReachesTheServerAndClosesThePage) {
    ASSERT_NO_FATAL_FAILURE(openFeedbackSignedIn());
    const FeedbackInput typed{"Screen stays black after connecting, twice today.", "13912345678",
                              "user@mail.example"};
    ASSERT_NO_FATAL_FAILURE(fillFeedback(typed));
    ASSERT_TRUE(app.click(kFeedbackSubmit.x(), kFeedbackSubmit.y()));

    ASSERT_TRUE(app.waitForOutput("toast: 提交成功")) << app.output().toStdString();
    ASSERT_TRUE(app.waitForOutput(kFeedbackClosed)) << app.output().toStdString();
    EXPECT_EQ(receivedFeedback(), std::vector<FeedbackInput>{typed});
    EXPECT_FALSE(app.output().contains("提交失败"));
    expectAliveThenStopCleanly();
}

TEST_F(InfoPages, RefusedFeedbackKeepsThePageAndItsInput) {
    ASSERT_NO_FATAL_FAILURE(openFeedbackSignedIn());
    ASSERT_TRUE(
        server.send("POST", "/__test/fault",
                    {{"path", kFeedbackEndpoint.toStdString()}, {"fault", "code7"}, {"count", 1}}));
    const FeedbackInput typed{"Files stop at 99 percent.", "13700000001", ""};
    ASSERT_NO_FATAL_FAILURE(fillFeedback(typed));
    ASSERT_TRUE(app.click(kFeedbackSubmit.x(), kFeedbackSubmit.y()));

    // The report went out and the server said no: the user is told, nothing is kept.
    ASSERT_TRUE(app.waitForOutput("toast: 提交失败")) << app.output().toStdString();
    EXPECT_EQ(sentFeedbackBodies(), std::vector<nlohmann::json>{typed.body()});
    EXPECT_TRUE(receivedFeedback().empty());
    EXPECT_FALSE(app.output().contains("提交成功"));
    EXPECT_FALSE(app.output().contains(kFeedbackClosed));

    // The page is still there with what was typed: "提交" once more sends the same report.
    ASSERT_TRUE(app.click(kFeedbackSubmit.x(), kFeedbackSubmit.y()));
    ASSERT_TRUE(app.waitForOutput("toast: 提交成功")) << app.output().toStdString();
    ASSERT_TRUE(app.waitForOutput(kFeedbackClosed)) << app.output().toStdString();
    EXPECT_EQ(receivedFeedback(), std::vector<FeedbackInput>{typed});
    expectAliveThenStopCleanly();
}

}  // namespace
