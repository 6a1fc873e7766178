// The control panel's transfer layer: shown with its flag, the quick-send button where a
// whole-program test clicks it, the transfer list under it, and nothing of the pointer reaching
// the video below while it is shown.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTest>

#include "app/session/files/QuickSendList.h"
#include "app/session/input/RemoteInputController.h"
#include "app/session/menu/SessionMenu.h"
#include "app/session/panel/ControlPanelModel.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/session/panel/panel_page_fakes.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::waitUntil;

// The session's file part as the layer uses it.
class FakeFiles : public QObject {
    Q_OBJECT
    Q_PROPERTY(app::QuickSendList* quickSends READ quickSendsObject CONSTANT)
public:
    Q_INVOKABLE void quickSendFile() { calls << "quickSendFile"; }
    Q_INVOKABLE void openWithSystem(const QString& path, bool folder) {
        // The prefix keeps the flag in the record, so opening a file and opening its folder cannot
        // be mistaken for each other.
        calls << (folder ? "folder " : "file ") + path;
    }
    app::QuickSendList* quickSendsObject() { return &quickSends; }

    // A test fills this list directly, even before the page is loaded, and the layer shows the
    // entries as its rows.
    app::QuickSendList quickSends;
    QStringList calls;
};

// The session as this layer needs it: a real panel model and input controller, a file part that
// records its calls, and a menu that ignores them. Pointer messages are kept in mouse, while key
// messages are dropped, as no test here looks at them.
class FakeSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool controlledSide MEMBER controlledSide CONSTANT)
    Q_PROPERTY(app::ControlPanelModel* panel READ panelObject CONSTANT)
    Q_PROPERTY(QObject* menu READ menuObject CONSTANT)
    Q_PROPERTY(app::RemoteInputController* remoteInput READ remoteInputObject CONSTANT)
    Q_PROPERTY(QObject* appState READ appState CONSTANT)
    Q_PROPERTY(QObject* hostActions READ hostActionsObject CONSTANT)
    Q_PROPERTY(QObject* files READ filesObject CONSTANT)
public:
    FakeSession() {
        app::Menu menu = app::buildMainMenu(false);
        app::buildSubMenus(menu, false);
        panel.setMenu(menu);
    }
    // Declared constant to QML, so a change after loading would go unseen: a test that wants the
    // controlling side sets this before open.
    bool controlledSide = true;
    // Has to stay ahead of remoteInput, whose initialiser takes a reference to it.
    app::ControlPanelModel panel;
    tmtest::SilentMenu menu;
    std::vector<Json> mouse;
    app::RemoteInputController remoteInput{
        panel, app::RemoteInputSinks{[this](const Json& data) { mouse.push_back(data); },
                                     [](const Json&) {}}};
    tmtest::FakeHostActions hostActions;
    FakeFiles files;

    app::ControlPanelModel* panelObject() { return &panel; }
    QObject* menuObject() { return &menu; }
    app::RemoteInputController* remoteInputObject() { return &remoteInput; }
    QObject* appState() const { return nullptr; }
    QObject* hostActionsObject() { return &hostActions; }
    QObject* filesObject() { return &files; }
    Q_INVOKABLE void endSession() {}
    Q_INVOKABLE void endRemoteControl() {}
};

class TransferLayerTest : public tmtest::QmlComponentFixture {
protected:
    QQuickWindow* open() {
        // Set before load, as the page's controller binding looks the name up while the page is
        // created.
        engine.rootContext()->setContextProperty("fakeSession", &session);
        return load(R"(
import QtQuick
import Telmora

Window {
    width: 1280
    height: 740
    ControlPanelPage {
        anchors.fill: parent
        controller: fakeSession
    }
}
)");
    }
    // Gives scene coordinates, so the result can be compared with places in the window however
    // deeply the item is nested.
    QPointF centreOf(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
    // Returns null when the item does not turn up before the wait runs out, so callers assert on
    // the result before using it.
    QQuickItem* waitForItem(const char* name) {
        QQuickItem* found = nullptr;
        waitUntil([&] { return (found = item(name)) != nullptr; });
        return found;
    }

    FakeSession session;
};

TEST_F(TransferLayerTest, TheFlagShowsTheButtonThatStartsAQuickSendAndTheListUnderIt) {
    session.files.quickSends.append(Json{{"to", ""}, {"path", "/home/me/a.txt"}}, false);
    // This entry has a target path and full progress, and its target differs from its source path,
    // so the check at the end can tell which of the two is opened.
    session.files.quickSends.append(
        Json{{"to", "/home/me/接收/b.txt"}, {"path", "/p/b.txt"}, {"progress", 1.0}}, true);
    ASSERT_TRUE(open());
    // The entries are already there, but the layer is made with its flag and not with its data.
    EXPECT_EQ(item("quickSendButton"), nullptr);

    session.panel.setTransferListVisible(true);
    QQuickItem* button = waitForItem("quickSendButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("选择要发送的文件"));
    // The places TransferListPanel.qml lists for a 1280 x 740 window.
    ASSERT_TRUE(waitUntil([&] { return centreOf(button) == QPointF(144, 52); }))
        << centreOf(button).x() << "," << centreOf(button).y();
    QQuickItem* second = waitForItem("transferRow1");
    ASSERT_NE(second, nullptr);
    // Rows count from 0 in the order of appending. The first starts at y 126 and each is 73 high,
    // so the second starts at 199.
    ASSERT_TRUE(waitUntil([&] { return second->mapToScene(QPointF(0, 0)).y() == 126 + 73; }))
        << second->mapToScene(QPointF(0, 0)).y();

    click(button);
    // Searched inside the second row, because other rows may hold a button of the same name.
    QQuickItem* openFile = childNamed(second, QStringLiteral("openFileButton"));
    ASSERT_NE(openFile, nullptr);
    // The button's centre is 52 below the top of its row: 126 + 73 + 52 = 251.
    EXPECT_EQ(centreOf(openFile), QPointF(216, 126 + 73 + 52));
    click(openFile);
    EXPECT_EQ(session.files.calls,
              (QStringList{"quickSendFile", QStringLiteral("file /home/me/接收/b.txt")}));

    session.panel.setTransferListVisible(false);
    EXPECT_TRUE(waitUntil([&] { return item("quickSendButton") == nullptr; }));
}

TEST_F(TransferLayerTest, WhileShownTheVideoBelowGetsNoPointer) {
    // The pointer is sent out just on the controlling side, with the video shown and observer mode
    // off; all three are prepared before loading.
    session.controlledSide = false;
    session.panel.setRemoteVideoShown(true);
    session.panel.setObserverMode(false);
    ASSERT_TRUE(open());
    const QPoint middle(640, 370);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middle);
    // Without this first click the empty record at the end would prove nothing, as the video might
    // never have taken the pointer at all.
    ASSERT_FALSE(session.mouse.empty());  // the video takes it without the layer

    session.mouse.clear();
    session.panel.setTransferListVisible(true);
    // The layer has to exist before the second click, or that click would still reach the video.
    ASSERT_NE(waitForItem("quickSendButton"), nullptr);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(window.get(), middle + QPoint(20, 20));
    // Nothing is expected to arrive, so there is no condition to poll for; the fixed wait gives a
    // late message time to show up.
    QTest::qWait(50);
    for (const Json& sent : session.mouse) {
        ADD_FAILURE() << "reached the video: " << sent.dump();
    }
}

}  // namespace

#include "transfer_layer_test.moc"
