// The help centre: the questions that show, a new set, the way to one answer and the online help.
#include <gtest/gtest.h>

#include <QStringList>
#include <array>
#include <set>

#include "app/core/settings/AppSettings.h"
#include "app/pages/help/CommonProblemController.h"
#include "app/pages/help/HelpCenterController.h"
#include "app/pages/help/HelpCenterRules.h"
#include "app/pages/help/HelpRoutes.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "telmora/messenger.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::FaqQuestion;
using app::Json;

// Tests the help centre from the pure rules to the pages behind its routes. The rules cover how
// many questions show, how the server's answer is read, which help address is used and whether the
// shuffle is fair. The HelpCenterTest cases open the pages through the router, wait for the
// server's questions and catch the address that would be opened in a fake launcher. Numbered
// questions pair title "3" with "answer 3", so a shuffled list shows where each entry came from
// and whether its halves stayed together.
std::vector<FaqQuestion> numbered(int count) {
    std::vector<FaqQuestion> questions;
    for (int i = 0; i < count; ++i) {
        questions.push_back({QString::number(i), QStringLiteral("answer %1").arg(i)});
    }
    return questions;
}

TEST(HelpCenterRules, AtMostFourQuestionsShow) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, 4}, {10, 4}};
    for (const auto& [total, shown] : cases) {
        EXPECT_EQ(app::shownQuestionCount(total), shown) << total;
    }
}

TEST(HelpCenterRules, TheAnswerIsReadInTheServersOrder) {
    // Three of the four entries survive: the bare 7 is not an object and is skipped, while an
    // object lacking its title or content is kept with an empty string in that place.
    const Json envelope = Json::parse(R"({"code":0,"data":{"commonQuestions":[
        {"title":"A","content":"a"},{"title":"B"},7,{"content":"c"}],"url":"https://h.example/d"}})");
    const app::CommonQuestionsAnswer read = app::readCommonQuestions(envelope);
    const std::vector<FaqQuestion> expected = {{"A", "a"}, {"B", ""}, {"", "c"}};
    EXPECT_EQ(read.questions, expected);
    EXPECT_EQ(read.url, std::optional<QString>("https://h.example/d"));
    EXPECT_TRUE(app::readCommonQuestions(Json::parse(R"({"code":0})")).questions.empty());
    // An address of the wrong type is treated as absent and not converted to text.
    EXPECT_FALSE(app::readCommonQuestions(Json::parse(R"({"data":{"url":3}})")).url);
}

TEST(HelpCenterRules, OnlyAWebAddressFromTheServerReplacesTheDefault) {
    const QString fallback = "https://www.telmora.example/docs";
    struct Case {
        std::optional<QString> offered;
        QString kept;
    };
    // Only absolute http and https addresses are taken over. Since the address is later handed to
    // the system to open, a file path, a script or a relative path from the server leaves the
    // present one in place.
    const Case cases[] = {
        {std::nullopt, fallback},
        {QString("https://help.example/docs"), "https://help.example/docs"},
        {QString("http://help.example"), "http://help.example"},
        {QString("file:///etc/passwd"), fallback},
        {QString("javascript:alert(1)"), fallback},
        {QString("/docs"), fallback},
        {QString(""), fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::nextHelpAddress(fallback, c.offered), c.kept)
            << c.offered.value_or("none").toStdString();
    }
    EXPECT_EQ(app::defaultHelpAddress("https://www.telmora.example"), fallback);
    // A slash at the end of the site's address is not doubled: both spellings give the same
    // result.
    EXPECT_EQ(app::defaultHelpAddress("https://www.telmora.example/"), fallback);
}

TEST(HelpCenterRules, AShuffleIsAPermutation) {
    // The fixed seed makes the order the same in each run, so the inequality at the end cannot
    // fail by chance from one run to the next.
    QRandomGenerator random(7);
    std::vector<FaqQuestion> questions = numbered(10);
    app::shuffleQuestions(questions, random);
    std::set<QString> titles;
    for (const FaqQuestion& question : questions) {
        titles.insert(question.title);
        EXPECT_EQ(question.content, "answer " + question.title);
    }
    // Ten distinct titles among ten entries mean that none was lost or repeated.
    EXPECT_EQ(titles.size(), 10u);
    EXPECT_NE(questions, numbered(10));
}

// Every question comes first about equally often, and every order of three turns up about equally
// often: a rotation or a biased swap would not.
TEST(HelpCenterRules, AShuffleIsUniform) {
    QRandomGenerator random(2024);
    constexpr int kRounds = 60000;
    std::array<int, 5> first{};
    std::map<QString, int> orders;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<FaqQuestion> five = numbered(5);
        app::shuffleQuestions(five, random);
        // The title of a numbered question is its original index, so it can serve directly as the
        // counter's position.
        ++first[five[0].title.toInt()];
        std::vector<FaqQuestion> three = numbered(3);
        app::shuffleQuestions(three, random);
        // The key spells the order, for example "201" when the last question came first.
        ++orders[three[0].title + three[1].title + three[2].title];
    }
    for (int count : first) {
        // The expected count is 60000 / 5 = 12000 with a tolerance of 1200. The standard deviation
        // is about 98, so a fair shuffle stays far inside.
        EXPECT_NEAR(count, kRounds / 5, kRounds / 50);
    }
    // Three items have 3! = 6 orders. A rotation would produce just 012, 120 and 201, although
    // each item would still come first equally often.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) {
        // Here 60000 / 6 = 10000 is expected, again within 1200.
        EXPECT_NEAR(count, kRounds / 6, kRounds / 50) << order.toStdString();
    }
}

class HelpCenterTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Takes the place of the system's launcher: the address is noted in launched and success
        // is reported, so no browser opens during the test.
        messenger.setMethodHandler(
            kUrlLauncherChannel, [this](const telmora::MethodCall& call, const telmora::Reply& r) {
                launched << call.argument(QStringLiteral("url")).toString();
                r.success(true);
            });
        settings.webSite = "https://www.telmora.example";
        startApp([this](app::AppServices& services) {
            // The routes receive pointers to the fixture's own members, so the launcher calls
            // arrive at the handler above and the default address comes from webSite.
            services.messenger = &messenger;
            services.settings = &settings;
            return std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                     app::helpCenterRoute(services),
                                                     app::commonProblemRoute(services)};
        });
    }
    app::HelpCenterController* openHelp() {
        EXPECT_TRUE(router->toNamed("/customer-service"));
        auto* help = registry.find<app::HelpCenterController>();
        EXPECT_TRUE(help);
        return help;
    }
    app::AppSettings settings;
    telmora::Messenger messenger;
    QStringList launched;
};

TEST_F(HelpCenterTest, FourOfTheServersQuestionsShowAndANewSetDrawsFromAll) {
    auto* help = openHelp();
    ASSERT_TRUE(help);
    // The questions arrive after the page has opened, so the list is empty at first.
    ASSERT_TRUE(tmtest::waitUntil([&] { return !help->questions().empty(); }));
    ASSERT_EQ(help->questions().size(), 8u);
    EXPECT_EQ(help->shownQuestions().size(), 4);
    EXPECT_EQ(help->shownQuestions()[0].toMap()["title"], "如何连接另一台设备？");
    EXPECT_EQ(help->helpAddress(), "https://help.telmora.example/docs");

    std::set<QString> before;
    for (const FaqQuestion& question : help->questions()) {
        before.insert(question.title);
    }
    std::set<QString> everShown;
    // If 4 of 8 are drawn evenly, a given question misses all 30 rounds with a chance of 1 in
    // 2^30, so even for all eight together a false failure is about 1 in 134 million.
    for (int i = 0; i < 30; ++i) {
        help->reshuffle();
        EXPECT_EQ(help->shownQuestions().size(), 4);
        for (const QVariant& shown : help->shownQuestions()) {
            everShown.insert(shown.toMap()["title"].toString());
        }
    }
    std::set<QString> after;
    for (const FaqQuestion& question : help->questions()) {
        after.insert(question.title);
    }
    // Reshuffling reorders the loaded questions without losing a title, and the second comparison
    // shows that the draw reaches beyond the first four.
    EXPECT_EQ(after, before);
    EXPECT_EQ(everShown, before);

    help->openOnlineHelp();
    // The launch goes through the messenger and may arrive after the call has returned.
    ASSERT_TRUE(tmtest::waitUntil([&] { return !launched.isEmpty(); }));
    EXPECT_EQ(launched, QStringList{"https://help.telmora.example/docs"});
}

TEST_F(HelpCenterTest, WithoutAnAnswerTheDefaultAddressOpens) {
    setFault("/base/GetCommonQuestions", "http500");
    auto* help = openHelp();
    ASSERT_TRUE(help);
    ASSERT_TRUE(tmtest::waitUntil([&] { return requests().size() == 1; }));
    // The request being counted does not mean its reply has been handled, so the event loop runs
    // for another 200 ms before the empty list is checked.
    tmtest::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(help->shownQuestions().isEmpty());
    // Asking for a new set must also work with nothing loaded.
    help->reshuffle();
    EXPECT_TRUE(help->shownQuestions().isEmpty());
    help->openOnlineHelp();
    ASSERT_TRUE(tmtest::waitUntil([&] { return !launched.isEmpty(); }));
    EXPECT_EQ(launched, QStringList{"https://www.telmora.example/docs"});
}

// A question's text reaches its page unchanged through the route's query.
TEST_F(HelpCenterTest, AQuestionTravelsThroughTheQueryUnchanged) {
    // Characters such as &, =, #, + and % have a meaning of their own in a query. Unescaped, the
    // first title would end at its "&" and the content at its "#". The last pair checks that empty
    // texts survive as well.
    const FaqQuestion questions[] = {
        {"A & B = C?", "x=1&y=2; 100% + more #end"},
        {"如何传输文件？", "在“文件管理器”中 / 上传?下载"},
        {"", ""},
    };
    for (const FaqQuestion& question : questions) {
        ASSERT_TRUE(router->toNamed(app::commonProblemLink(question)));
        EXPECT_EQ(router->currentRoute(), "/common-problem");
        auto* problem = registry.find<app::CommonProblemController>();
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->title(), question.title);
        EXPECT_EQ(problem->content(), question.content);
        // Closes the page so that the next round looks up a controller built from its own link.
        router->back();
    }
    // Without parameters both texts are empty.
    ASSERT_TRUE(router->toNamed("/common-problem"));
    auto* problem = registry.find<app::CommonProblemController>();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->title(), "");
    EXPECT_EQ(problem->content(), "");
}

}  // namespace
