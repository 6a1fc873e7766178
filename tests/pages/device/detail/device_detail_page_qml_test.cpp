// The device detail page loads offscreen with its controller, without QML warnings, and its
// removal dialog reaches the controller only through "确定".
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/core/api/ApiClient.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/ControllerRegistry.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/ui/ScreenAdapter.h"
#include "app/pages/device/detail/DeviceDetailController.h"
#include "tests/core/ui/QmlComponentFixture.h"

namespace {

// Shows the page in a 375 by 667 window and clicks its buttons as a user would, with a real
// router, notifier and controller behind them. SetUp builds the objects in the order they need one
// another, and sets the context properties before the load because the QML refers to
// pageController by name. The test tells from the notifier's result signal whether the controller
// was reached, and from the router's current route whether the page closed.
class DeviceDetailPageQml : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        // A fatal failure in the base SetUp() returns from that function only, so the adapter is
        // checked here before it is used.
        ASSERT_NE(screenAdapter(), nullptr);
        screenAdapter()->init(375, 667);
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        // Nothing here reaches a server: the address only has to be well-formed.
        api = std::make_unique<app::ApiClient>(app::ApiConfig{"127.0.0.1:9", ""}, *prefs, notifier);
        // Both routes carry a name and nothing else: the router can move between them, while the
        // controller is made by hand below.
        router = std::make_unique<app::Router>(
            registry, std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                        {"/device-detail", {}, {}, {}, {}, {}}});
        // Home goes on the stack first, so that closing the detail page has somewhere to return
        // to. The last route check expects exactly that.
        router->offAllNamed("/home");
        router->toNamed("/device-detail");
        engine.rootContext()->setContextProperty("router", router.get());
        engine.rootContext()->setContextProperty("notifier", &notifier);
        // Not started: no entry ID, so a confirmed removal fails at once without a request.
        controller = std::make_unique<app::DeviceDetailController>(*api, notifier, *router,
                                                                   QStringLiteral("7"), [] {});
        engine.rootContext()->setContextProperty("pageController", controller.get());
        ASSERT_NE(load("import QtQuick\nimport Telmora\n"
                       "Window { width: 375; height: 667\n"
                       "    DeviceDetailPage { objectName: \"page\"; anchors.fill: parent; "
                       "controller: pageController }\n}\n"),
                  nullptr);
    }

    // Searches for plain QObjects, so it also finds children that are not visual items, such as a
    // popup. Null when no child has the name.
    QObject* object(const char* name) const {
        return window->findChild<QObject*>(QString::fromUtf8(name));
    }

    // Members are destroyed in reverse order: the controller goes first, then the client, router
    // and notifier it was given, and the directory goes last, after the preferences whose file
    // lies in it.
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    app::Notifier notifier;
    app::ControllerRegistry registry;
    std::unique_ptr<app::Router> router;
    std::unique_ptr<app::ApiClient> api;
    std::unique_ptr<app::DeviceDetailController> controller;
};

TEST_F(DeviceDetailPageQml, TheRemovalDialogCancelsOrReachesTheController) {
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
    QObject* dialog = object("deleteDeviceDialog");
    ASSERT_NE(dialog, nullptr);
    QSignalSpy results(&notifier, &app::Notifier::resultToastRequested);

    click(item("deleteDeviceButton"));
    // "opened" becomes true only when the dialog has finished appearing, so the next click does
    // not land in the middle of a transition.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("提示"));
    // The search starts at the window's content item because a popup's contents are placed in the
    // window's overlay, not below the page.
    click(childNamed(window->contentItem(), QStringLiteral("deleteCancelButton")));
    // The second click on the delete button has to wait until the dialog is hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/device-detail"));

    click(item("deleteDeviceButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    click(childNamed(window->contentItem(), QStringLiteral("deleteConfirmButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.count() == 1; }));
    // The failure text stands alone, without a reason, since no server answered. The page closes
    // all the same.
    EXPECT_EQ(results.first().first().toString(), QStringLiteral("操作失败!"));
    EXPECT_EQ(router->currentRoute(), QStringLiteral("/home"));
    // Checked again because opening and confirming the dialog evaluates QML that the load alone
    // did not.
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

}  // namespace
