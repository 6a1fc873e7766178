// The permission views offscreen, without QML warnings: the panel and its page over a real
// AppController and preferences file, and the permission request dialog answering its prompt.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"
#include "app/core/ui/ScreenAdapter.h"
#include "app/pages/device/permission/PermissionPrompt.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;

// Items a Repeater makes are not QObject children of the scene, so lookups walk the visual tree
// (which also holds the popups' overlay).
void collectItems(QQuickItem* root, QList<QQuickItem*>& found) {
    // Each child is added before its own descendants, so the list is in depth-first order and root
    // itself is left out.
    for (QQuickItem* child : root->childItems()) {
        found << child;
        collectItems(child, found);
    }
}

// Base for both groups of tests here: it sizes the screen adapter and finds items by object name
// in the visual tree of the loaded window.
class PermissionScene : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        ASSERT_NE(screenAdapter(), nullptr);
        // The design size equals the 375 by 667 window that the scenes below declare. It is set in
        // SetUp so that it is in place before any QML is loaded.
        screenAdapter()->init(375, 667);
    }

    QList<QQuickItem*> visualItems() const {
        QList<QQuickItem*> found;
        collectItems(window->contentItem(), found);
        return found;
    }
    QList<QQuickItem*> visualItems(const QString& objectName) const {
        QList<QQuickItem*> named;
        for (QQuickItem* candidate : visualItems()) {
            if (candidate->objectName() == objectName) {
                named << candidate;
            }
        }
        return named;
    }
    // Gives the first match in tree order, or null when there is none. Tests rely on the null to
    // show that a row has not been created, and the wait in loadFlags polls until it goes away.
    QQuickItem* visualItem(const QString& objectName) const {
        const QList<QQuickItem*> named = visualItems(objectName);
        return named.isEmpty() ? nullptr : named.first();
    }
};

class DevicePermissionQml : public PermissionScene {
protected:
    // The order matters: the controller is built on the opened preferences, and the context
    // property must exist before a scene is loaded, because the QML text refers to
    // appControllerObject by name.
    void SetUp() override {
        PermissionScene::SetUp();
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        engine.rootContext()->setContextProperty("appControllerObject", appController.get());
    }

    // The panel gets a width but no height, so the height seen by the tests is the one the panel
    // gives itself: 0 before loading, more afterwards.
    QQuickWindow* loadPanel() {
        return load(
            "import QtQuick\nimport Telmora\n"
            "Window { width: 375; height: 667\n"
            "    DevicePermissionPanel { objectName: \"panel\"; width: parent.width; "
            "appController: appControllerObject }\n}\n");
    }

    // Loads the flags and waits until the panel has laid its rows out.
    void loadFlags() {
        tmtest::await(appController->loadDevicePermission());
        // The rows are placed once the column has been polished: the last one then sits below
        // the first.
        ASSERT_TRUE(tmtest::waitUntil([this] {
            QQuickItem* first = visualItem("perm_serviceIsOpen");
            QQuickItem* last = visualItem("perm_allowMouseKeyboard");
            return first && last && last->mapToScene({0, 0}).y() > first->mapToScene({0, 0}).y();
        }));
    }

    // The panel's switches from top to bottom, by their object names.
    QString switchesInOrder() const {
        // Hidden switches are left out, so the result is what a user would see. Names are joined
        // with commas to let one string comparison check both the set and the order.
        QList<QQuickItem*> switches;
        for (QQuickItem* candidate : visualItems()) {
            if (candidate->objectName().startsWith("perm_") && candidate->isVisible()) {
                switches << candidate;
            }
        }
        // An item's own y is relative to its parent, so positions are mapped to the scene before
        // switches in different rows are compared.
        std::sort(switches.begin(), switches.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList names;
        for (QQuickItem* item : switches) {
            names << item->objectName();
        }
        return names.join(',');
    }

    // A missing switch is reported as a failure here and then read as off. Without that check, a
    // test expecting "off" would pass for a switch that does not exist.
    bool isChecked(const char* name) const {
        QQuickItem* found = visualItem(name);
        EXPECT_NE(found, nullptr) << name;
        return found && found->property("checked").toBool();
    }

    // Opens a second store on the same file, so the answer comes from what was written and not
    // from what prefs holds in memory. The result is empty both when the file cannot be opened and
    // when nothing is stored under the key.
    std::optional<Json> storedOnDisk() const {
        QString error;
        const auto fresh = app::PrefsHelper::open(prefs->filePath(), &error);
        return fresh ? fresh->getJson(app::prefs_keys::kDevicePermission) : std::nullopt;
    }

    // Members are destroyed in reverse order: the controller goes before the preferences it refers
    // to, and the temporary folder goes last. Keep that order when adding members.
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    std::unique_ptr<app::AppController> appController;
};

TEST_F(DevicePermissionQml, PanelShowsNothingUntilTheFlagsAreLoaded) {
    ASSERT_NE(loadPanel(), nullptr);
    QQuickItem* panel = item("panel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->height(), 0);
    // The row is absent from the tree, not merely hidden, since visualItem also finds invisible
    // items.
    EXPECT_EQ(visualItem("perm_allowCamera"), nullptr);

    loadFlags();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GT(panel->height(), 0);
    EXPECT_EQ(panel->width(), window->width());
    EXPECT_EQ(panel->property("color").value<QColor>(), QColor(Qt::white));
}

TEST_F(DevicePermissionQml, FirstStartShowsCameraAndScreenOnAndTheServiceRowOnDesktop) {
    ASSERT_NE(loadPanel(), nullptr);
    loadFlags();
    // All seven switches appear although the default map names only three flags; the other four
    // are absent from it and show as off.
    EXPECT_EQ(switchesInOrder(),
              "perm_serviceIsOpen,perm_allowCamera,perm_allowScreen,perm_allowFileExplorer,"
              "perm_allowShell,perm_allowAudio,perm_allowMouseKeyboard");
    EXPECT_TRUE(isChecked("perm_serviceIsOpen"));
    EXPECT_TRUE(isChecked("perm_allowCamera"));
    EXPECT_TRUE(isChecked("perm_allowScreen"));
    for (const char* off : {"perm_allowFileExplorer", "perm_allowShell", "perm_allowAudio",
                            "perm_allowMouseKeyboard"}) {
        EXPECT_FALSE(isChecked(off)) << off;
    }
    // Each switch sits at the right of its label, on the same line, inside the side padding.
    const QQuickItem* label = visualItem("permLabel_allowShell");
    const QQuickItem* shell = visualItem("perm_allowShell");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), "允许远程命令行终端");
    // Compares the vertical centres, as label and switch may differ in height; one pixel of
    // difference is allowed for rounding.
    EXPECT_NEAR(label->mapToScene({0, label->height() / 2}).y(),
                shell->mapToScene({0, shell->height() / 2}).y(), 1.0);
    EXPECT_GT(label->mapToScene({0, 0}).x(), 0);
    EXPECT_LT(label->mapToScene({0, 0}).x(), shell->mapToScene({0, 0}).x());
    // Maps the right edge of the switch, not its origin, so a switch that overflows the window
    // would fail.
    EXPECT_LT(shell->mapToScene({shell->width(), 0}).x(), window->width());
}

TEST_F(DevicePermissionQml, ClickingASwitchFlipsTheFlagAndTheStoredMap) {
    ASSERT_NE(loadPanel(), nullptr);
    loadFlags();

    click(visualItem("perm_allowShell"));
    EXPECT_TRUE(isChecked("perm_allowShell"));
    EXPECT_TRUE(app::permissionOn(*appController->devicePermission(), "allowShell"));
    // Only the clicked flag is added to the three defaults. Flags that were never touched stay out
    // of the file instead of being written as false.
    EXPECT_EQ(storedOnDisk(), Json::parse(R"({"serviceIsOpen":true,"allowScreen":true,)"
                                          R"("allowCamera":true,"allowShell":true})"));

    click(visualItem("perm_allowCamera"));
    EXPECT_FALSE(isChecked("perm_allowCamera"));
    ASSERT_TRUE(storedOnDisk());
    // The fallback is the opposite of the expected value, so a key missing from the file fails the
    // check just as a wrong value does.
    EXPECT_EQ(storedOnDisk()->value("allowCamera", true), false);

    // A change made elsewhere shows on the switch as well, and the switch goes on working.
    tmtest::await(appController->toggleDevicePermission("allowShell"));
    EXPECT_FALSE(isChecked("perm_allowShell"));
    // The first click turned the flag on and the outside toggle turned it off, so this click must
    // turn it on again. It shows that the switch still follows the controller after having been
    // clicked itself.
    click(visualItem("perm_allowShell"));
    EXPECT_TRUE(isChecked("perm_allowShell"));
    EXPECT_TRUE(storedOnDisk()->value("allowShell", false));
}

TEST_F(DevicePermissionQml, PageHasItsTitleAndGoesBack) {
    app::ControllerRegistry registry;
    app::Router router(
        registry, std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                    {"/device-permission", {}, {}, {}, {}, {}}});
    // Puts "/home" at the bottom of the stack so that the back button has a page to return to. The
    // stack is then "/home", "/device-permission".
    router.offAllNamed("/home");
    router.toNamed("/device-permission");
    // The page finds the router by this context name, so it is set before the scene is loaded.
    engine.rootContext()->setContextProperty("router", &router);
    ASSERT_NE(load("import QtQuick\nimport Telmora\n"
                   "Window { width: 375; height: 667\n"
                   "    DevicePermissionPage { anchors.fill: parent; "
                   "controller: appControllerObject }\n}\n"),
              nullptr);
    EXPECT_EQ(item("titleLabel")->property("text").toString(), "设备权限");
    loadFlags();
    EXPECT_TRUE(isChecked("perm_allowScreen"));
    click(item("backButton"));
    EXPECT_EQ(router.stack(), QStringList({"/home"}));
}

class PermissionDialogQml : public PermissionScene {
protected:
    // The prompt is created and exposed first because the dialog binds to promptObject while
    // loading. The dialog is then looked up as a QObject under the window: a popup is not itself
    // an item, so the visual tree search would not return it.
    void SetUp() override {
        PermissionScene::SetUp();
        prompt = std::make_unique<app::PermissionPrompt>();
        engine.rootContext()->setContextProperty("promptObject", prompt.get());
        ASSERT_NE(load("import QtQuick\nimport Telmora\n"
                       "Window { width: 375; height: 667\n"
                       "    PermissionRequestDialog { prompt: promptObject }\n}\n"),
                  nullptr);
        dialog = window->findChild<QObject*>("permissionRequestDialog");
        ASSERT_NE(dialog, nullptr);
    }

    static QVariantList requestRows() {
        return {QVariantMap{{"icon", ""}, {"title", "摄像头"}, {"subtitle", "用于远程查看"}},
                QVariantMap{{"icon", ""}, {"title", "麦克风"}, {"subtitle", "用于远程收听"}}};
    }

    // A popup's "opened" turns true only once its enter transition has finished, so clicks made
    // after this wait don't land on a dialog that is still moving.
    bool waitOpened() {
        return tmtest::waitUntil([this] { return dialog->property("opened").toBool(); });
    }
    // Waits on "visible" rather than "opened", because a popup stays visible until its exit
    // transition is over.
    bool waitClosed() {
        return tmtest::waitUntil([this] { return !dialog->property("visible").toBool(); });
    }
    // Collects the text of every item with that name in tree order, so a repeated row or a
    // duplicate button shows up as an extra entry in the list.
    QStringList texts(const char* objectName) const {
        QStringList found;
        for (QQuickItem* label : visualItems(QString::fromUtf8(objectName))) {
            found << label->property("text").toString();
        }
        return found;
    }

    std::unique_ptr<app::PermissionPrompt> prompt;
    // Owned by the loaded scene, not by the fixture; it is valid only while the window exists.
    QObject* dialog = nullptr;
};

TEST_F(PermissionDialogQml, ShowsTheRequestedRowsUnderItsTitle) {
    // The request starts with the call, before anything awaits it: the dialog opens while the task
    // is merely held. The task is awaited only after a button has been clicked, as it cannot
    // finish earlier.
    auto answer = prompt->showPermissionRequestDialog(requestRows());
    ASSERT_TRUE(waitOpened());
    EXPECT_TRUE(dialog->property("modal").toBool());
    EXPECT_EQ(texts("permissionDialogTitle"), QStringList({"权限申请"}));
    EXPECT_EQ(texts("permissionRowTitle"), QStringList({"摄像头", "麦克风"}));
    EXPECT_EQ(texts("permissionRowSubtitle"), QStringList({"用于远程查看", "用于远程收听"}));
    EXPECT_EQ(texts("permissionCancelButton"), QStringList({"取消"}));
    EXPECT_EQ(texts("permissionConfirmButton"), QStringList({"确定"}));
    click(visualItem("permissionCancelButton"));
    EXPECT_FALSE(tmtest::await(std::move(answer)));
}

// One way of ending the dialog and the answer it must give.
struct DialogCase {
    const char* name;
    const char* button;  // null: the dialog is closed without a button
    bool granted;
};

class PermissionDialogAnswer : public PermissionDialogQml,
                               public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PermissionDialogAnswer, OnlyConfirmGrants) {
    auto answer = prompt->showPermissionRequestDialog(requestRows());
    ASSERT_TRUE(waitOpened());
    EXPECT_TRUE(prompt->pending());
    if (GetParam().button) {
        click(visualItem(GetParam().button));
    } else {
        // Calls the popup's own close(), so neither button's handler runs and the prompt has to
        // treat the closing itself as a refusal.
        QMetaObject::invokeMethod(dialog, "close");
    }
    // The answer may arrive while the dialog is still fading out, hence the separate wait for it
    // to close. The prompt must then hold no request, ready for the next one.
    EXPECT_EQ(tmtest::await(std::move(answer)), GetParam().granted);
    EXPECT_TRUE(waitClosed());
    EXPECT_FALSE(prompt->pending());
}

// The names become part of the test names, so each has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionDialogAnswer,
                         ::testing::Values(DialogCase{"Confirm", "permissionConfirmButton", true},
                                           DialogCase{"Cancel", "permissionCancelButton", false},
                                           DialogCase{"Dismissed", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PermissionDialogQml, ALaterRequestRefusesTheEarlierOneAndTakesTheDialog) {
    auto first = prompt->showPermissionRequestDialog(requestRows());
    ASSERT_TRUE(waitOpened());
    auto second = prompt->showPermissionRequestDialog({QVariantMap{{"title", "存储"}}});
    // The earlier task completes with a refusal as soon as the second request takes over, without
    // any click. Confirming afterwards therefore grants only the second one.
    EXPECT_FALSE(tmtest::await(std::move(first)));
    // A single row is left: the two rows of the first request were replaced, not added to.
    EXPECT_EQ(texts("permissionRowTitle"), QStringList({"存储"}));
    click(visualItem("permissionConfirmButton"));
    EXPECT_TRUE(tmtest::await(std::move(second)));
}

// No dialog is loaded here. Destroying the prompt must complete the task with false; otherwise
// whoever awaits it would never get an answer.
TEST(PermissionPrompt, APromptThatGoesAwayRefusesItsOpenRequest) {
    auto prompt = std::make_unique<app::PermissionPrompt>();
    auto answer = prompt->showPermissionRequestDialog({});
    prompt.reset();
    EXPECT_FALSE(tmtest::await(std::move(answer)));
}

}  // namespace
