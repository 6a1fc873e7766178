// The information pages as QML over their controllers: each loads without a warning and shows
// what its controller holds.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTemporaryDir>

#include "app/core/api/ApiClient.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/core/ui/ScreenAdapter.h"
#include "app/pages/about/AboutController.h"
#include "app/pages/agreement/AgreementController.h"
#include "app/pages/feedback/FeedbackController.h"
#include "app/pages/help/CommonProblemController.h"
#include "app/pages/help/HelpCenterController.h"
#include "app/pages/notice/NoticeControllers.h"
#include "app/pages/version/VersionInfoController.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/support/qt_wait.h"

namespace {

// Loads the information pages as real QML and reads the resulting items back by object name. SetUp
// builds the services the controllers need, then publishes the router and the screen size before
// any page is created. A test constructs its controller directly, passes it to loadPage and
// compares item properties with the values it supplied. Warnings are checked as well, because a
// broken binding in QML is reported as a warning and does not stop the page from loading.
class InfoPagesQmlTest : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        // Nothing answers here: the pages show what their controllers hold without a server.
        client = std::make_unique<app::ApiClient>(
            app::ApiConfig{QStringLiteral("127.0.0.1:1"), {}, 1000, 1000}, *prefs, notifier);
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        router = std::make_unique<app::Router>(
            registry, std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}}});
        // Has to be set before a page loads, since bindings look the name up in the root context.
        // The context does not take ownership; the fixture keeps the router.
        engine.rootContext()->setContextProperty("router", router.get());
        // Uses the same 390 by 844 as the window in loadPage, so that scaled sizes fit the scene.
        screenAdapter()->init(390, 844);
    }
    // Wraps the named page type in a small window and hands it the controller through the context
    // property pageController. The property is replaced before the scene is created, so a second
    // call in one test binds to its own controller. The controller remains the caller's and must
    // live as long as the page uses it.
    void loadPage(const char* pageType, QObject* controller) {
        engine.rootContext()->setContextProperty("pageController", controller);
        const QByteArray scene = QByteArray(
                                     "import QtQuick\nimport Telmora\n"
                                     "Window { width: 390; height: 844\n") +
                                 pageType +
                                 " { objectName: \"page\"; anchors.fill: parent; "
                                 "controller: pageController } }\n";
        // A failure here ends only this helper; the test goes on, and its text checks then fail
        // too.
        ASSERT_TRUE(load(scene));
    }
    QString text(const char* name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    // Members are destroyed in reverse order, so appController, client and router go before the
    // registry, notifier and prefs they were built with.
    std::unique_ptr<app::PrefsHelper> prefs;
    app::Notifier notifier;
    app::ControllerRegistry registry;
    std::unique_ptr<app::Router> router;
    std::unique_ptr<app::ApiClient> client;
    std::unique_ptr<app::AppController> appController;
};

TEST_F(InfoPagesQmlTest, AgreementAndCommonProblemShowTheirTexts) {
    // The parameters are given directly, in the place of the route's query; the title follows from
    // the type without any server.
    app::AgreementController agreement(*client, {{"type", "privacy"}});
    loadPage("AgreementPage", &agreement);
    EXPECT_EQ(text("titleLabel"), "隐私政策");
    EXPECT_EQ(text("agreementText"), "");

    app::CommonProblemController problem({{"title", "如何连接？"}, {"content", "输入设备 ID"}});
    loadPage("CommonProblemPage", &problem);
    EXPECT_EQ(text("titleLabel"), "如何连接？");
    EXPECT_EQ(text("problemContent"), "输入设备 ID");
    EXPECT_EQ(warningText(), "");
}

TEST_F(InfoPagesQmlTest, AboutPageShowsTheSettings) {
    app::AboutController about(*appController, *client, notifier, nullptr,
                               {"https://www.telmora.example", "TelmoraRemote", "ICP备1号"},
                               dir.filePath("none"), [] { return QDateTime::currentDateTime(); });
    loadPage("AboutPage", &about);
    EXPECT_EQ(text("titleLabel"), "关于我们");
    EXPECT_EQ(text("registrationNumber"), "ICP备1号");
    // The search starts at the row because the inner names, such as aboutRowLink, are not unique
    // to one row of the page.
    QQuickItem* link = childNamed(item("webSiteRow"), "aboutRowLink");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->property("text").toString(), "https://www.telmora.example");
    QQuickItem* handle = childNamed(item("socialAccountRow"), "aboutRowText");
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->property("text").toString(), "TelmoraRemote");
    // The account is plain text: its row has the text item but no link.
    EXPECT_FALSE(childNamed(item("socialAccountRow"), "aboutRowLink"));
    EXPECT_EQ(warningText(), "");
}

TEST_F(InfoPagesQmlTest, FeedbackFieldRefusesThe401stCharacter) {
    app::FeedbackController feedback(*client, notifier, *router);
    loadPage("FeedbackPage", &feedback);
    EXPECT_EQ(text("titleLabel"), "意见反馈");
    QQuickItem* field = item("contentField");
    ASSERT_TRUE(field);
    // Setting the field's text stands for typing, and the controller's content shows that the
    // input is passed on from the item.
    field->setProperty("text", QString(400, QChar(u'字')));
    EXPECT_EQ(feedback.content().size(), 400);
    field->setProperty("text", QString(401, QChar(u'字')));
    // The limit has to hold on both sides: if the field kept 401 characters while the controller
    // held 400, the user would see text that is not sent.
    EXPECT_EQ(field->property("text").toString().size(), 400);
    EXPECT_EQ(feedback.content().size(), 400);
    EXPECT_EQ(warningText(), "");
}

TEST_F(InfoPagesQmlTest, NoticeListShowsFiveCards) {
    app::NoticeListController list;
    // The list is filled here and not by the constructor's caller elsewhere, so it runs before the
    // page counts its cards.
    list.onStart();
    loadPage("NoticeListPage", &list);
    QQuickItem* cards = item("noticeCards");
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->property("count").toInt(), 5);
    app::NoticeDetailController detail;
    loadPage("NoticeDetailPage", &detail);
    EXPECT_TRUE(text("noticeBody").startsWith("为提供更好的服务"));
    EXPECT_EQ(warningText(), "");
}

TEST_F(InfoPagesQmlTest, HelpCentreAndVersionPagesLoad) {
    // The null argument leaves the page without a messenger, which is enough as long as no address
    // is opened, and the seeded generator keeps the run repeatable.
    app::HelpCenterController help(*client, nullptr, "https://www.telmora.example/docs",
                                   QRandomGenerator(1));
    loadPage("HelpCenterPage", &help);
    EXPECT_EQ(text("titleLabel"), "帮助中心");
    EXPECT_TRUE(item("reshuffleButton"));

    app::AppVersion current;
    current.versionName = "2.0.1";
    current.buildNumber = "201";
    app::VersionInfoController version(*appController, *client, nullptr, current, {});
    loadPage("VersionInfoPage", &version);
    EXPECT_EQ(text("currentVersionText"), "版本信息：2.0.1(201)");
    // With no answer from a server the latest version stays unknown, and both the name and the
    // build number show the placeholder in the same name(build) form as the current one.
    EXPECT_EQ(text("latestVersionText"), "最新版本:Unknown(Unknown)");
    EXPECT_EQ(warningText(), "");
}

}  // namespace
