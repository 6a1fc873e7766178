// The "对方申请权限" prompt offscreen, opened the way the root view opens it (on the permission
// gate's request), with its answers going back to the gate.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include "app/session/commands/PermissionGate.h"
#include "tests/core/ui/QmlComponentFixture.h"

namespace {

using app::Json;
using app::PermissionGate;

// Each test refuses a permission at the gate, lets the QML side open the dialog, clicks a button
// and reads the result from the gate. The members are built in order: the gate's link reads
// `permission`, and the spy needs a finished gate.
class PermissionPromptQml : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        engine.rootContext()->setContextProperty("permissionGate", &gate);
        // The handler sets the flag before it opens the prompt, so the dialog never shows with the
        // flag of an earlier request.
        ASSERT_TRUE(
            load("import QtQuick\nimport Telmora\n"
                 "Window {\n"
                 "    width: 600; height: 900\n"
                 "    PermissionPromptDialog { id: prompt; gate: permissionGate }\n"
                 "    Connections {\n"
                 "        target: permissionGate\n"
                 "        function onPermissionPromptRequested(flag) {\n"
                 "            prompt.flag = flag\n"
                 "            prompt.open()\n"
                 "        }\n"
                 "    }\n"
                 "}\n"));
        dialog = window->findChild<QObject*>(QStringLiteral("permissionPromptDialog"));
        ASSERT_NE(dialog, nullptr);
    }

    // Runs one refusal from end to end. The permission object is empty, so `require` returns false
    // and the request reaches the dialog through the QML handler. The wait is needed because the
    // popup reports `opened` only once it has finished opening.
    void openByRefusal() {
        EXPECT_FALSE(gate.require(QStringLiteral("allowShell")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }));
        EXPECT_EQ(dialog->property("flag").toString(), QStringLiteral("allowShell"));
    }
    // Waits for `visible` to turn false, so a closing transition may finish first. Returns false
    // if that does not happen before the wait's default time-out.
    bool closed() const {
        return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); });
    }

    std::optional<Json> permission = Json::object();
    // The explicit return type keeps the link returning a reference to the fixture's `permission`;
    // a deduced type would copy it into a temporary.
    PermissionGate gate{app::PermissionGateLinks{
        .devicePermission = [this]() -> const std::optional<Json>& { return permission; },
        .sendChatLine = [](const QString&) {},
        .sendCommand = [](const QString&, const QString&, const Json&) {},
    }};
    QSignalSpy panels{&gate, &PermissionGate::permissionPanelRequested};
    QObject* dialog = nullptr;
};

TEST_F(PermissionPromptQml, OkOpensThePanelAndFreesTheGateForTheNextPrompt) {
    openByRefusal();
    click(item("permissionPromptOk"));
    EXPECT_TRUE(closed());
    EXPECT_EQ(panels.size(), 1);
    EXPECT_FALSE(gate.promptOpen());
    // A second refusal must bring up the prompt again, which shows that the first answer left
    // nothing blocking the gate.
    openByRefusal();
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

TEST_F(PermissionPromptQml, CancelOpensNoPanel) {
    openByRefusal();
    click(item("permissionPromptCancel"));
    EXPECT_TRUE(closed());
    EXPECT_EQ(panels.size(), 0);
    EXPECT_FALSE(gate.promptOpen());
}

}  // namespace
