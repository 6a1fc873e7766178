// The feedback page's checks and its round trip with the server; the notice list.
#include <gtest/gtest.h>

#include "app/pages/feedback/FeedbackController.h"
#include "app/pages/feedback/FeedbackRoute.h"
#include "app/pages/feedback/FeedbackRules.h"
#include "app/pages/notice/NoticeControllers.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;

// Tests the feedback form from its input checks to the server's verdict, and the entries of the
// notice list. The rule tests cover the two decisions submitFeedback depends on: whether there is
// text to send and whether the answer accepts it. The FeedbackTest cases then open the page
// through the router and observe the outcome in the requests, the server's records, the toasts and
// the page stack. A signed-in user is needed, since the route otherwise leads to login.
TEST(FeedbackRules, OnlyTheEmptyTextIsMissing) {
    EXPECT_TRUE(app::isFeedbackMissing(""));
    EXPECT_FALSE(app::isFeedbackMissing(" "));
    EXPECT_FALSE(app::isFeedbackMissing("\n"));
    EXPECT_FALSE(app::isFeedbackMissing("连不上"));
}

TEST(FeedbackRules, OnlyCodeZeroIsAccepted) {
    // The code must be the number 0. The string "0", a null and an absent code all count as
    // refusals, so a malformed answer cannot pass for success.
    const std::pair<const char*, bool> cases[] = {
        {R"({"code":0,"msg":"提交成功"})", true},
        {R"({"code":7,"msg":"反馈内容不能为空"})", false},
        {R"({"code":500})", false},
        {R"({"code":"0"})", false},
        {R"({"msg":"ok"})", false},
        {R"({"code":null})", false},
    };
    for (const auto& [answer, accepted] : cases) {
        EXPECT_EQ(app::isFeedbackAccepted(Json::parse(answer)), accepted) << answer;
    }
    // No answer at all, as after a lost connection, is a refusal too.
    EXPECT_FALSE(app::isFeedbackAccepted(std::nullopt));
}

TEST(NoticeList, AlwaysFiveEntries) {
    app::NoticeListController list;
    list.onStart();
    EXPECT_EQ(list.notices(), (QVariantList{0, 1, 2, 3, 4}));
}

class FeedbackTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        startApp([](app::AppServices& services) {
            return std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                     {"/login", {}, {}, {}, {}, {}},
                                                     app::feedbackRoute(services)};
        });
    }
    // The order matters: the user has to be loaded into appController before the navigation, or
    // the route would redirect to /login and no controller would be registered. EXPECT is used
    // because ASSERT cannot return from a function with a result; callers test the pointer
    // instead.
    app::FeedbackController* openSignedIn() {
        signIn();
        appController->loadLoginUser();
        EXPECT_TRUE(appController->loggedIn());
        EXPECT_TRUE(router->toNamed("/feedback"));
        EXPECT_EQ(router->currentRoute(), "/feedback");
        return registry.find<app::FeedbackController>();
    }
    // The first argument of a recorded toast is its text; the list keeps the order in which they
    // were shown.
    QStringList toastTexts() const {
        QStringList texts;
        for (const QList<QVariant>& toast : *toasts) {
            texts << toast[0].toString();
        }
        return texts;
    }
};

TEST_F(FeedbackTest, SignedOutTheRouteLeadsToLogin) {
    EXPECT_TRUE(router->toNamed("/feedback"));
    EXPECT_EQ(router->currentRoute(), "/login");
    // The redirect happens before the page is built, so its controller was not created either.
    EXPECT_FALSE(registry.isRegistered<app::FeedbackController>());
}

TEST_F(FeedbackTest, OnlyContactDetailsSendNothing) {
    auto* feedback = openSignedIn();
    ASSERT_TRUE(feedback);
    feedback->setEmail("a@b.example");
    feedback->setPhone("13800000001");
    tmtest::await(feedback->submitFeedback());
    EXPECT_EQ(toastTexts(), QStringList{"请填写意见反馈"});
    // The check runs before anything is sent: filled contact fields don't make up for a missing
    // text.
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(router->currentRoute(), "/feedback");
}

TEST_F(FeedbackTest, AcceptedReportClosesThePage) {
    auto* feedback = openSignedIn();
    ASSERT_TRUE(feedback);
    feedback->setContent("连接后黑屏");
    tmtest::await(feedback->submitFeedback());
    ASSERT_EQ(requests().size(), 1u);
    // Compares the whole body, so the untouched contact fields must be sent as empty strings and
    // no extra field may appear.
    EXPECT_EQ(Json::parse(requests()[0]["body"].get<std::string>()),
              (Json{{"content", "连接后黑屏"}, {"email", ""}, {"phone", ""}}));
    const auto received = server->state().records.feedback();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].content, "连接后黑屏");
    // The outcome of a sent form: the result toast with its check mark.
    EXPECT_TRUE(toastTexts().isEmpty());
    ASSERT_EQ(resultToasts->size(), 1);
    EXPECT_EQ(resultToasts->at(0).at(0).toString(), "提交成功");
    // The stack shows that the page was removed, where the current route alone could also mean
    // that /home had been opened on top of it.
    EXPECT_EQ(router->stack(), QStringList{"/home"});
}

// A refused report is not sent: the page and its input stay, and the user is told.
TEST_F(FeedbackTest, ARefusedOrLostReportKeepsThePageAndItsInput) {
    auto* feedback = openSignedIn();
    ASSERT_TRUE(feedback);
    // Blanks count as filled here; the server refuses them.
    feedback->setContent("   ");
    feedback->setEmail("a@b.example");
    tmtest::await(feedback->submitFeedback());
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(server->state().records.feedback().isEmpty());
    // Tests for membership only, so a further toast beside this one would not fail the test; the
    // lost report below is compared with the complete list.
    EXPECT_TRUE(toastTexts().contains("提交失败"));
    EXPECT_FALSE(toastTexts().contains("提交成功"));
    EXPECT_TRUE(resultToasts->isEmpty());
    EXPECT_EQ(router->currentRoute(), "/feedback");
    EXPECT_EQ(feedback->content(), "   ");
    EXPECT_EQ(feedback->email(), "a@b.example");

    setFault("/base/createFeedbackByApp", "http500");
    feedback->setContent("真的连不上");
    // Drops the toasts of the refused report, so that the exact comparison below sees those of the
    // second attempt alone.
    toasts->clear();
    tmtest::await(feedback->submitFeedback());
    EXPECT_EQ(toastTexts(), QStringList{"提交失败"});
    EXPECT_EQ(router->currentRoute(), "/feedback");
}

TEST_F(FeedbackTest, TheProblemTextHoldsAtMost400Characters) {
    auto* feedback = openSignedIn();
    ASSERT_TRUE(feedback);
    // QString counts UTF-16 units, and this character takes one, so the limit is 400 characters
    // here although each needs three bytes in UTF-8.
    feedback->setContent(QString(400, QChar(u'字')));
    EXPECT_EQ(feedback->content().size(), 400);
    feedback->setContent(QString(401, QChar(u'字')));
    EXPECT_EQ(feedback->content().size(), 400);
}

}  // namespace
