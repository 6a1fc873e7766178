// The app's real route table: every route a page or controller opens is in it, and each route has
// the guard the table gives it.
#include "app/root/AppRoutes.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Router.h"
#include "app/core/services/AppServices.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/settings/EditNicknameController.h"
#include "app/pages/account/settings/EditPasswordController.h"
#include "app/pages/help/HelpCenterRules.h"
#include "app/pages/mine/MineRules.h"
#include "app/session/panel/ControlPanelRoute.h"

namespace {

// Routes that pages name but that have no page: the Mine page's 管理员 entry leads nowhere, as
// it always has. Each must really be missing: once one is added, it belongs with the others.
const std::set<QString> kNotRoutedYet = {"/admin"};

// Builds the route table from services that hold only the preferences and the app controller,
// which is enough because the tests inspect definitions and open no page. The order of the members
// matters: they are destroyed from the bottom up, so the routes and services go before the
// controller and preferences they were built from, and the temporary directory goes last.
class AppRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        // A failure here ends SetUp, and GoogleTest then skips the test body, so prefs is not null
        // where it is dereferenced.
        ASSERT_TRUE(prefs);
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        services.appController = appController.get();
        services.prefs = prefs.get();
        routes = app::appRoutes(services);
    }
    // Searches by exact name, without any query part. The pointer reaches into routes, so it holds
    // only while that vector is unchanged; null means the table has no such route.
    const app::RouteDefinition* route(const QString& name) const {
        for (const app::RouteDefinition& definition : routes) {
            if (definition.name == name) {
                return &definition;
            }
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    std::unique_ptr<app::AppController> appController;
    app::AppServices services;
    std::vector<app::RouteDefinition> routes;
};

// Every route name written into a navigation call in the app's C++ and QML sources.
std::set<QString> routesNamedInSources() {
    std::set<QString> found;
    // Matches a call whose first argument is a string literal, bare or inside QStringLiteral, and
    // captures the text between the quotes: toNamed("/login") gives /login. A call that passes a
    // variable or constant is not matched, which is why the test adds such routes itself.
    const QRegularExpression call(
        QStringLiteral(R"re((?:toNamed|offAllNamed)\((?:QStringLiteral\()?"([^"]*)")re"));
    // The sources are read from disk while the test runs, so the source tree must still be where
    // TM_SOURCE_DIR points.
    QDirIterator files(QStringLiteral(TM_SOURCE_DIR "/app"), {"*.cpp", "*.h", "*.qml"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto& match : call.globalMatch(text)) {
            found.insert(match.captured(1));
        }
    }
    return found;
}

TEST_F(AppRoutesTest, EveryRouteTheAppOpensIsInTheTable) {
    std::set<QString> opened = routesNamedInSources();
    // The sources must be found, or the check would pass on nothing.
    ASSERT_TRUE(opened.count("/login"));
    ASSERT_TRUE(opened.count("/agreement"));
    // Routes that reach navigation through values rather than written calls.
    app::LoginUser admin;
    // Signed in as an administrator, so that menu entries meant for administrators are gathered
    // too.
    admin.isAdmin = 1;
    for (const app::MineMenuEntry& entry : app::mineMenuEntries(admin)) {
        opened.insert(entry.route);
    }
    opened.insert(app::commonProblemLink({"如何连接？", "a=1&b=2"}));
    opened.insert(QString::fromLatin1(app::kControlPanelRoute));
    opened.insert(QString::fromLatin1(app::EditNicknameController::kRoute));

    app::ControllerRegistry registry;
    // The table is moved into the router, so routes and route() are of no use in this test from
    // here on.
    app::Router router(registry, std::move(routes));
    for (const QString& target : opened) {
        // Keeps what stands before the first question mark, since the table holds bare names:
        // "/page?id=1" is looked up as "/page", and a target without a query stays whole.
        const QString name = target.section(QLatin1Char('?'), 0, 0);
        if (kNotRoutedYet.count(name)) {
            EXPECT_FALSE(router.hasRoute(name)) << name.toStdString() << " is routed now";
        } else {
            EXPECT_TRUE(router.hasRoute(name)) << target.toStdString();
        }
    }
}

TEST_F(AppRoutesTest, OnlySettingsAndFeedbackAreForSignedInUsers) {
    const std::set<QString> guarded = {"/setting", "/feedback"};
    // The redirects expected below are those for a signed-out user, so that state is confirmed
    // first.
    ASSERT_FALSE(appController->loggedIn());
    for (const QString& name : guarded) {
        const app::RouteDefinition* definition = route(name);
        ASSERT_TRUE(definition) << name.toStdString();
        ASSERT_TRUE(definition->guard) << name.toStdString();
        EXPECT_EQ(definition->guard->redirect(name), std::optional<QString>("/login"));
    }
    // The opposite direction: a guard on any route outside the set fails the test, so newly
    // guarded pages have to be listed above.
    for (const app::RouteDefinition& definition : routes) {
        if (!guarded.count(definition.name)) {
            EXPECT_FALSE(definition.guard) << definition.name.toStdString();
        }
    }
}

TEST_F(AppRoutesTest, TheInformationPagesAreRoutedWithTheirPages) {
    const std::pair<const char*, const char*> expected[] = {
        {"/about-us", "pages/about/AboutPage.qml"},
        {"/agreement", "pages/agreement/AgreementPage.qml"},
        {"/customer-service", "pages/help/HelpCenterPage.qml"},
        {"/common-problem", "pages/help/CommonProblemPage.qml"},
        {"/feedback", "pages/feedback/FeedbackPage.qml"},
        {"/notice-list", "pages/notice/NoticeListPage.qml"},
        {"/notice-detail", "pages/notice/NoticeDetailPage.qml"},
        {"/upgrade-version", "pages/version/VersionInfoPage.qml"},
    };
    for (const auto& [name, page] : expected) {
        const app::RouteDefinition* definition = route(name);
        ASSERT_TRUE(definition) << name;
        // Both sides are in the form modulePage gives, so the list above can use short paths.
        EXPECT_EQ(definition->page, app::modulePage(page)) << name;
        EXPECT_TRUE(definition->binding) << name;
        EXPECT_TRUE(definition->pageController) << name;
        EXPECT_TRUE(definition->transition.isEmpty()) << name;
    }
}

}  // namespace
