// The host-service warning dialog offscreen, opened the way the root view opens it (on the
// host service's request), with its buttons and box talking to the service.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>

#include "app/core/state/AppController.h"
#include "app/session/host/HostService.h"
#include "app/session/media/LocalMedia.h"
#include "app/session/media/MediaClient.h"
#include "telmora/messenger.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/support/fake_media_plugin.h"
#include "tests/support/qt_wait.h"

namespace {

using app::HostService;
using ServiceStart = HostService::Start;

// Loads the real QML dialog in a small window and joins it to a real HostService, with a fake
// media plug-in behind the screen capture. A start that needs an answer emits warningRequested,
// the window's Connections opens the dialog, and the dialog's buttons and box call back into the
// service. The tests then compare three places that must agree: the dialog's properties, the
// service's state and the controller's warning flag. Opening, closing and starting all take time,
// so they are waited for.
class HostServiceDialogQml : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs) << error.toStdString();
        // The controller works on the prefs and the service on the controller, so they are made in
        // this order.
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        appController->loadServiceWarningFlag();
        service = std::make_unique<HostService>(*appController, localMedia, QUrl());
        // Must come before load(), since the QML below looks the service up by this name while it
        // is being created.
        engine.rootContext()->setContextProperty("hostService", service.get());
        ASSERT_TRUE(
            load("import QtQuick\nimport Telmora\n"
                 "Window {\n"
                 "    width: 600; height: 900\n"
                 "    HostServiceWarningDialog { id: warning; service: hostService }\n"
                 "    Connections {\n"
                 "        target: hostService\n"
                 "        function onWarningRequested() { warning.open() }\n"
                 "    }\n"
                 "}\n"));
        // Found by its objectName; the QML id "warning" cannot be reached from C++.
        dialog = window->findChild<QObject*>(QStringLiteral("hostServiceWarningDialog"));
        ASSERT_NE(dialog, nullptr);
    }

    // Gives null when no item has that objectName, so callers check the result before reading
    // properties from it.
    QQuickItem* part(const char* name) const {
        return dialog->findChild<QQuickItem*>(QString::fromUtf8(name));
    }

    // A manual start with the warning on: the dialog opens.
    void openByStart() {
        ASSERT_TRUE(appController->showStartWarning());
        tmtest::await(service->start(ServiceStart::AskWhenWarned));
        // "opened" turns true after the enter transition has ended, so a click made after this
        // lands on a dialog that is fully in place.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
    }

    bool closed() const {
        // The dialog stays visible during its exit transition, so its closing is waited for and
        // not read at once.
        return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); });
    }

    // Members are destroyed in reverse order: the service goes before the controller and the media
    // it refers to, and the folder goes after the prefs stored in it.
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    telmora::Messenger messenger;
    tmtest::FakeMediaPlugin media{messenger};
    app::MediaClient mediaClient{&messenger};
    // The service captures the screen; nothing here sends it to a peer.
    app::LocalMedia localMedia{mediaClient, {}};
    std::unique_ptr<app::AppController> appController;
    std::unique_ptr<HostService> service;
    // Owned by the QML window, not by the fixture.
    QObject* dialog = nullptr;
};

TEST_F(HostServiceDialogQml, ConfirmStartsTheService) {
    EXPECT_FALSE(dialog->property("visible").toBool());
    openByStart();
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("警告提示"));
    QQuickItem* confirm = part("confirmButton");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("text").toString(), QStringLiteral("确定"));

    click(confirm);

    EXPECT_TRUE(closed());
    EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
    EXPECT_FALSE(service->warningShown());
    // Confirming without ticking the box leaves the warning on for the next start.
    EXPECT_TRUE(appController->showStartWarning());
}

TEST_F(HostServiceDialogQml, AcceptingTheDialogStartsTheService) {
    openByStart();

    // Calls the dialog's own accept method, with no button involved, so the start must hang on the
    // acceptance and not on the button's click.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));

    EXPECT_TRUE(closed());
    EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
}

TEST_F(HostServiceDialogQml, CancelRejectsAndLeavesTheServiceOff) {
    openByStart();
    QQuickItem* cancel = part("cancelButton");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->property("text").toString(), QStringLiteral("取消"));

    click(cancel);

    EXPECT_TRUE(closed());
    EXPECT_FALSE(service->serviceIsOpen());
    EXPECT_FALSE(service->warningShown());
}

TEST_F(HostServiceDialogQml, TheBoxFollowsTheControllerAndTurnsTheWarningOff) {
    openByStart();
    QQuickItem* box = part("dontShowAgain");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->property("checked").toBool());

    // The box is changed from the service side first, which shows that it reads the controller's
    // value and keeps no state of its own.
    service->toggleWarningDontShowAgain();
    EXPECT_TRUE(box->property("checked").toBool());
    service->toggleWarningDontShowAgain();
    EXPECT_FALSE(box->property("checked").toBool());

    // Ticked by the user: the controller takes it, and the box still follows the controller.
    click(box);
    EXPECT_TRUE(service->warningDontShowAgain());
    EXPECT_TRUE(box->property("checked").toBool());
    // A click can replace a QML binding on "checked" with a plain value. Toggling from the service
    // after the click shows whether the box still follows.
    service->toggleWarningDontShowAgain();
    EXPECT_FALSE(box->property("checked").toBool());
    click(box);
    EXPECT_TRUE(box->property("checked").toBool());

    click(part("confirmButton"));
    EXPECT_TRUE(closed());
    EXPECT_TRUE(tmtest::waitUntil([&] { return service->serviceIsOpen(); }));
    EXPECT_FALSE(appController->showStartWarning());
    // The preference is stored as the text "false", so it is compared with a string and not with a
    // bool.
    EXPECT_EQ(prefs->getJson(app::prefs_keys::kShowStartServerWarning),
              std::optional<app::Json>("false"));
}

}  // namespace
