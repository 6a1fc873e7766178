// The agreement page's controller: its title by type and the text from the server.
#include <gtest/gtest.h>

#include "app/pages/agreement/AgreementController.h"
#include "app/pages/agreement/AgreementRoute.h"
#include "app/pages/agreement/AgreementRules.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

// Tests the agreement page's title, which is derived from the type alone, and its body, which is
// loaded from the server after the page opens. The title is therefore checked at once, while the
// body has to be waited for. Types are matched exactly, so "User" has no title.
TEST(AgreementTitle, ByType) {
    const std::pair<const char*, const char*> cases[] = {
        {"user", "用户协议"}, {"privacy", "隐私政策"}, {"policy", ""}, {"", ""}, {"User", ""}};
    for (const auto& [type, title] : cases) {
        EXPECT_EQ(app::agreementTitle(type), QString::fromUtf8(title)) << type;
    }
}

class AgreementTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        startApp([](app::AppServices& services) {
            return std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                     app::agreementRoute(services)};
        });
    }
    // Opens the route and looks up the controller it registered; the result is null when there is
    // none, so callers check it before use.
    app::AgreementController* open(const QString& target) {
        EXPECT_TRUE(router->toNamed(target));
        return registry.find<app::AgreementController>();
    }
};

TEST_F(AgreementTest, EveryTypeShowsTheSameTextUnderItsTitle) {
    QString first;
    for (const char* type : {"user", "privacy"}) {
        auto* agreement = open(QStringLiteral("/agreement?type=") + type);
        ASSERT_TRUE(agreement);
        EXPECT_EQ(agreement->type(), type);
        EXPECT_EQ(agreement->title(), app::agreementTitle(type));
        ASSERT_TRUE(tmtest::waitUntil([&] { return !agreement->content().isEmpty(); }));
        // The first round stores the text, and the second compares its own with it.
        if (first.isEmpty()) {
            first = agreement->content();
        }
        EXPECT_EQ(agreement->content(), first);
        // Leaving the page lets the next round open a new one with its own load, which is why two
        // requests are counted at the end.
        router->back();
    }
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(AgreementTest, WithoutATypeTheTitleIsEmptyAndTheTextStillLoads) {
    auto* agreement = open("/agreement");
    ASSERT_TRUE(agreement);
    EXPECT_EQ(agreement->title(), "");
    EXPECT_TRUE(tmtest::waitUntil([&] { return !agreement->content().isEmpty(); }));
}

TEST_F(AgreementTest, AFailedRequestLeavesTheBodyEmpty) {
    setFault("/base/GetPolicy", "http500");
    auto* agreement = open("/agreement?type=user");
    ASSERT_TRUE(agreement);
    ASSERT_TRUE(tmtest::waitUntil([&] { return requests().size() == 1; }));
    // The condition is never true, so this simply runs the event loop for 200 ms. The body is
    // empty before the reply as well, and checking it at once would prove nothing about the
    // failure.
    tmtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(agreement->content(), "");
    EXPECT_EQ(agreement->title(), "用户协议");
}

}  // namespace
