// The control panel page's layers and buttons, over a stand-in for the session controller that
// gives the page a real control panel model and records the calls.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QTest>

#include "app/session/input/RemoteInputController.h"
#include "app/session/menu/SessionMenu.h"
#include "app/session/panel/ControlPanelModel.h"

#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/session/panel/panel_page_fakes.h"
#include "tests/support/qt_wait.h"

namespace {

using tmtest::waitUntil;

// The menu's actions as the page calls them, recorded; choosing a main entry selects it in the
// model, as the real menu does.
class FakeMenu : public QObject {
    Q_OBJECT
public:
    // The menu keeps references to both objects rather than copies. FakeSession owns them and
    // declares them ahead of its menu, so they exist before it and outlive it.
    FakeMenu(app::ControlPanelModel& panel, QStringList& calls) : panel_(panel), calls_(calls) {}

    Q_INVOKABLE void startControlPanel() { calls_ << "startControlPanel"; }
    Q_INVOKABLE void chooseMenuEntry(int index) {
        // Recorded before the model changes, so that anything the selection sets off and records
        // lands after this entry.
        calls_ << QStringLiteral("chooseMenuEntry %1").arg(index);
        panel_.selectMenuEntry(index);
    }
    // Unlike a main entry, a sub entry is just recorded: the model stays as it was, and a test can
    // look at the call alone.
    Q_INVOKABLE void chooseSubEntry(int index) {
        calls_ << QStringLiteral("chooseSubEntry %1").arg(index);
    }
    Q_INVOKABLE void confirmMenuAction(const QString& action) {
        calls_ << QStringLiteral("confirm ") + action;
    }
    Q_INVOKABLE void requestVideoSize(const QString& size) { calls_ << "size " + size; }
    Q_INVOKABLE void requestVideoFps(const QString& fps) { calls_ << "fps " + fps; }

signals:
    // The tests emit these three themselves, in place of a menu that has something to ask; the
    // page answers by opening its confirmation or a sheet.
    void confirmationRequested(const QString& action);
    void videoSizeSheetRequested();
    void videoFpsSheetRequested();

private:
    app::ControlPanelModel& panel_;
    QStringList& calls_;
};

// The session controller's face to the page: a real control panel model and input controller, a
// recording menu, and the session's own calls recorded.
class FakeSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool controlledSide MEMBER controlledSide NOTIFY refreshed)
    Q_PROPERTY(app::ControlPanelModel* panel READ panelObject CONSTANT)
    Q_PROPERTY(QObject* menu READ menuObject CONSTANT)
    Q_PROPERTY(app::RemoteInputController* remoteInput READ remoteInputObject CONSTANT)
    Q_PROPERTY(QObject* appState READ appState CONSTANT)
    Q_PROPERTY(QObject* hostActions READ hostActionsObject CONSTANT)
public:
    // The connection comes after setMenu, so nothing that filling the model may signal ends up
    // among the recorded calls.
    FakeSession() {
        app::Menu menu = app::buildMainMenu(true);
        app::buildSubMenus(menu, false);
        panel.setMenu(menu);
        // The menu button's clicks, in the order of the other calls.
        QObject::connect(&panel, &app::ControlPanelModel::menuVisibleChanged, this,
                         [this] { calls << "toggleMenu"; });
    }
    // The tests write this member directly, which does not emit refreshed. It therefore has to be
    // set before the page is loaded, or the page would keep the value it read first.
    bool controlledSide = false;
    QStringList calls;
    // Members are built in the order they are declared: calls and panel have to stay ahead of menu
    // and remoteInput, whose initialisers take references to them.
    app::ControlPanelModel panel;
    FakeMenu menu{panel, calls};
    // What the input controller sends, oldest first. The sinks below append here and to keys, so
    // pointer and key messages can be counted apart.
    std::vector<app::Json> mouse;
    std::vector<app::Json> keys;
    app::RemoteInputController remoteInput{
        panel, app::RemoteInputSinks{[this](const app::Json& data) { mouse.push_back(data); },
                                     [this](const app::Json& data) { keys.push_back(data); }}};

    // These getters serve properties and are not invokable. The QML engine leaves ownership of an
    // object read from a property with C++, which matters here because they hand out the addresses
    // of plain members.
    app::ControlPanelModel* panelObject() { return &panel; }
    QObject* menuObject() { return &menu; }
    app::RemoteInputController* remoteInputObject() { return &remoteInput; }
    // The page runs without an app state here, so its bindings have to cope with null; the tests
    // that expect an empty warning text depend on that.
    QObject* appState() const { return nullptr; }

    tmtest::FakeHostActions hostActions;
    QObject* hostActionsObject() { return &hostActions; }
    Q_INVOKABLE void endSession() { calls << "endSession"; }
    Q_INVOKABLE void endRemoteControl() { calls << "endRemoteControl"; }

signals:
    void refreshed();
};

class ControlPanelPageTest : public tmtest::QmlComponentFixture {
protected:
    // The context property has to be set before load, because the page's controller binding looks
    // up fakeSession while it is being created. The session already exists by then, so a test can
    // prepare its state first and call open afterwards.
    QQuickWindow* open() {
        engine.rootContext()->setContextProperty("fakeSession", &session);
        return load(R"(
import QtQuick
import Telmora

Window {
    width: 1280
    height: 740
    ControlPanelPage {
        objectName: "page"
        anchors.fill: parent
        controller: fakeSession
    }
}
)");
    }

    // The named item has to exist when this is called, as its pointer is used without a check.
    QString text(const char* name) const { return item(name)->property("text").toString(); }

    // Calls recorded after the page's own start.
    QStringList userCalls() const {
        // Works on a copy, so session.calls still holds the complete record for a test that wants
        // to see the start call as well.
        QStringList calls = session.calls;
        calls.removeAll("startControlPanel");
        return calls;
    }

    FakeSession session;
};

TEST_F(ControlPanelPageTest, TheHostIsToldItIsControlledAndCanEndIt) {
    // Set ahead of open, since the plain assignment sends no change signal.
    session.controlledSide = true;
    ASSERT_TRUE(open());
    EXPECT_TRUE(item("statusLayer")->isVisible());
    EXPECT_EQ(text("statusText"), "本设备被远程连接中");
    EXPECT_TRUE(item("endRemoteButton")->isVisible());
    EXPECT_FALSE(item("statusHint")->isVisible());
    EXPECT_FALSE(item("videoLayer")->isVisible());
    click(item("endRemoteButton"));
    // Compares the complete record instead of userCalls, so this also shows that the page starts
    // the control panel exactly once, and before the user's click.
    EXPECT_EQ(session.calls, (QStringList{"startControlPanel", "endRemoteControl"}));
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(ControlPanelPageTest, TheControllerIsToldTheConnectionIsUp) {
    ASSERT_TRUE(open());
    EXPECT_EQ(text("statusText"), "连接成功，请规范使用。");
    EXPECT_EQ(text("statusHint"), "点击功能菜单开始控制");
    EXPECT_FALSE(item("endRemoteButton")->isVisible());
    // The video layer follows its flag; without the media plug-in the box stays empty. The box
    // has the host's screen fitted into the page's size.
    session.panel.applyRemoteScreenSize(app::Json{{"width", 2560}, {"height", 1440}});
    // The host's size is applied before the video is shown. The page is wider than high, so the
    // scale is 740 / 1440 and the box becomes 2560 * 740 / 1440, about 1315.6 wide.
    session.panel.setRemoteVideoShown(true);
    EXPECT_TRUE(item("videoLayer")->isVisible());
    EXPECT_NEAR(item("videoBox")->width(), 2560 * 740.0 / 1440, 1e-6);
    // The local view is the page, not the box: it stays 1280 wide although the box is about 35
    // pixels wider.
    EXPECT_EQ(session.panel.localViewSize(), QSizeF(1280, 740));
    EXPECT_EQ(item("videoBox")->height(), 740);
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(ControlPanelPageTest, AFullPageLayerHidesTheVideoAndTheBoxKeepsItsPlace) {
    ASSERT_TRUE(open());
    // A 4:3 screen makes the box narrower than the page: 1024 * 740 / 768 is about 986.7 of 1280.
    // Its left edge is then away from 0, so a box that fell back to the origin while hidden would
    // be noticed.
    session.panel.applyRemoteScreenSize(app::Json{{"width", 1024}, {"height", 768}});
    session.panel.setRemoteVideoShown(true);
    QQuickItem* box = item("videoBox");
    ASSERT_TRUE(item("videoLayer")->isVisible());
    // The place is taken twice, once from the item in scene coordinates and once from the input
    // controller. The picture and the pointer's origin are held separately, and both have to
    // survive the hiding.
    const QRectF place(box->mapToScene(QPointF(0, 0)), box->size());
    const double inputX = session.remoteInput.videoBoxX();
    const double inputY = session.remoteInput.videoBoxY();
    EXPECT_GT(inputX, 0);

    session.panel.setFileManagerVisible(true);
    EXPECT_FALSE(item("videoLayer")->isVisible());
    EXPECT_FALSE(box->isVisible());
    session.panel.setFileManagerVisible(false);
    EXPECT_TRUE(item("videoLayer")->isVisible());
    EXPECT_EQ(QRectF(box->mapToScene(QPointF(0, 0)), box->size()), place);
    EXPECT_EQ(session.remoteInput.videoBoxX(), inputX);
    EXPECT_EQ(session.remoteInput.videoBoxY(), inputY);

    // The see-through terminal leaves the video shown under it.
    session.panel.setTerminalVisible(true);
    EXPECT_TRUE(item("videoLayer")->isVisible());
}

TEST_F(ControlPanelPageTest, TheChatLayerIsMadeWhileItsFlagIsOn) {
    ASSERT_TRUE(open());
    EXPECT_FALSE(item("chatPage"));
    session.panel.setChatVisible(true);
    // The layer is created and destroyed with its flag, not merely hidden, and this may take some
    // turns of the event loop. The item is looked up anew on each poll, as a pointer kept from
    // earlier could dangle.
    ASSERT_TRUE(waitUntil([&] { return item("chatPage") != nullptr; }));
    EXPECT_TRUE(item("chatPage")->isVisible());
    session.panel.setChatVisible(false);
    EXPECT_TRUE(waitUntil([&] { return item("chatPage") == nullptr; }));
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(ControlPanelPageTest, MenuButtonHidesAndShowsTheRailAndTheRailHangsUp) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(item("mainRail")->isVisible());
    click(item("menuButton"));
    EXPECT_FALSE(item("mainRail")->isVisible());
    // The button has to stay when the rail goes, since the next click on it is what brings the
    // rail back.
    EXPECT_TRUE(item("menuButton")->isVisible());
    click(item("menuButton"));
    ASSERT_TRUE(item("mainRail")->isVisible());
    click(item("railHangup"));
    // The two toggles come from the model's menuVisibleChanged signal, not from the fake menu: one
    // for hiding and one for showing. Hanging up on the rail ends the session, which is a
    // different call from endRemoteControl.
    EXPECT_EQ(userCalls(), (QStringList{"toggleMenu", "toggleMenu", "endSession"}));
}

TEST_F(ControlPanelPageTest, RailsChooseEntriesAndTheSubRailNeedsEntries) {
    ASSERT_TRUE(open());
    EXPECT_FALSE(item("subRail")->isVisible());
    click(item("menuEntry_requestScreen"));
    // The sub rail can appear because the fake passes index 1 on to the model; a fake that merely
    // recorded the choice would leave it hidden.
    EXPECT_EQ(userCalls(), QStringList{"chooseMenuEntry 1"});
    ASSERT_TRUE(waitUntil([&] { return item("subRail")->isVisible(); }));
    click(item("menuEntry_toggleObserverMode"));
    EXPECT_EQ(userCalls().last(), "chooseSubEntry 0");
    // Chat has no sub entries, so choosing it takes the sub rail away again.
    click(item("menuEntry_chat"));
    ASSERT_TRUE(waitUntil([&] { return !item("subRail")->isVisible(); }));
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(ControlPanelPageTest, ConfirmationAndSheetsSendOnlyWhenChosen) {
    ASSERT_TRUE(open());
    emit session.menu.confirmationRequested("powerDown");
    // Both existence and visibility are polled, as the button may be missing or not yet shown
    // right after the signal.
    ASSERT_TRUE(
        waitUntil([&] { return item("confirmCancel") && item("confirmCancel")->isVisible(); }));
    click(item("confirmCancel"));
    EXPECT_TRUE(userCalls().isEmpty());
    // The same action is asked for again, which also shows that a cancelled confirmation can be
    // reopened.
    emit session.menu.confirmationRequested("powerDown");
    ASSERT_TRUE(waitUntil([&] { return item("confirmOk") && item("confirmOk")->isVisible(); }));
    click(item("confirmOk"));
    EXPECT_EQ(userCalls(), QStringList{"confirm powerDown"});

    emit session.menu.videoSizeSheetRequested();
    ASSERT_TRUE(waitUntil(
        [&] { return item("sheetOption_1280x720") && item("sheetOption_1280x720")->isVisible(); }));
    // The option's item is named after its size, and the same text is what reaches
    // requestVideoSize.
    click(item("sheetOption_1280x720"));
    EXPECT_EQ(userCalls().last(), "size 1280x720");
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(ControlPanelPageTest, DraggingTheMenuButtonMovesTheRailAndKeepsItsHeight) {
    ASSERT_TRUE(open());
    QQuickItem* rail = item("menuRail");
    QQuickItem* button = item("menuButton");
    const QPointF start = rail->position();
    const QPoint from = button->mapToScene(QPointF(20, 20)).toPoint();
    // Far down: the rail follows, and its rails never get shorter than their minimum.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
    // Twenty steps of 15 by 35 add up to the 300 by 700 of the release point. Small steps keep the
    // way lost to the drag threshold small: the tolerances of 20 and 40 below cover one lost step
    // but not two.
    for (int step = 1; step <= 20; ++step) {
        QTest::mouseMove(window.get(), from + QPoint(15 * step, 35 * step));
    }
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, from + QPoint(300, 700));
    // The handler takes over after the drag threshold; the rest of the way moves the rail.
    EXPECT_NEAR(rail->x() - start.x(), 300, 20);
    EXPECT_NEAR(rail->y() - start.y(), 700, 40);
    // With the rail moved some 700 down a window 740 high, hardly any height is left below it, so
    // the minimum is what holds the rail at 160.
    EXPECT_GE(item("mainRail")->height(), 160);
    // A drag is not a click: the menu stays as it was.
    EXPECT_TRUE(item("mainRail")->isVisible());
    EXPECT_FALSE(userCalls().contains("toggleMenu"));
}

TEST_F(ControlPanelPageTest, PointerOverTheVideoGoesOutInHostPixels) {
    // The state is set before the page exists, so the page has to pick it up while loading and not
    // from change signals.
    session.panel.setRemoteVideoShown(true);
    session.panel.setObserverMode(false);
    // Twice the page's height: the video is shown at half its size.
    session.panel.applyRemoteScreenSize(app::Json{{"width", 2560}, {"height", 1480}});
    ASSERT_TRUE(open());
    QQuickItem* box = item("videoBox");
    ASSERT_TRUE(box->isVisible());
    // The scale is 740 / 1480 = 0.5, so the point (100, 40) of the box is sent as (100 / 0.5, 40 /
    // 0.5) = (200, 80).
    const QPointF inBox = box->mapToScene(QPointF(100, 40));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, inBox.toPoint());
    ASSERT_GE(session.mouse.size(), 3u);
    // Counted from the end, as other pointer messages may come before the click's own three.
    // Comparing the text also pins the key order and that coordinates are written as decimals.
    EXPECT_EQ(session.mouse[session.mouse.size() - 3].dump(), R"({"mask":9,"x":200.0,"y":80.0})");
    EXPECT_EQ(session.mouse[session.mouse.size() - 2]["mask"], 10);
    EXPECT_EQ(session.mouse.back().dump(), R"({"mask":8,"x":200.0,"y":80.0})");
    // Cleared so that the wait below can be ended by the move alone. The point (50, 60) goes out
    // as (100, 120).
    session.mouse.clear();
    QTest::mouseMove(window.get(), box->mapToScene(QPointF(50, 60)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return !session.mouse.empty(); }));
    EXPECT_EQ(session.mouse.back().dump(), R"({"mask":8,"x":100.0,"y":120.0})");
}

TEST_F(ControlPanelPageTest, TheFileManagerIsMadeWhileItsFlagIsOnUnderTheMenuRail) {
    ASSERT_TRUE(open());
    EXPECT_EQ(item("fileManagerPage"), nullptr);
    session.panel.setFileManagerVisible(true);
    ASSERT_TRUE(waitUntil([this] { return item("fileManagerPage") != nullptr; }));
    EXPECT_TRUE(item("fileManagerPage")->isVisible());
    EXPECT_EQ(item("fileManagerPage")->width(), 1280);
    // The layer fills the page's width, so this click shows that the menu button lies above it and
    // still takes the pointer.
    click(item("menuButton"));
    EXPECT_EQ(userCalls(), QStringList{"toggleMenu"});
    session.panel.setFileManagerVisible(false);
    ASSERT_TRUE(waitUntil([this] { return item("fileManagerPage") == nullptr; }));
}

TEST_F(ControlPanelPageTest, EscapeGoesToTheHostInControlModeAndAsksToLeaveInObserverMode) {
    ASSERT_TRUE(open());
    // Looked up as a plain QObject and asked through its visible property, so the test does not
    // need the dialog to be an item.
    QObject* leaveDialog = window->findChild<QObject*>("leaveDialog");
    ASSERT_TRUE(leaveDialog);

    session.panel.setObserverMode(false);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // One key click gives exactly two messages, down and then up.
    ASSERT_EQ(session.keys.size(), 2u);
    EXPECT_EQ(session.keys[0]["LogicalKey"], "ESCAPE");
    EXPECT_EQ(session.keys[0]["Type"], "down");
    EXPECT_EQ(session.keys[1]["Type"], "up");
    EXPECT_FALSE(leaveDialog->property("visible").toBool());

    // The back key still leaves, in either mode.
    QTest::keyClick(window.get(), Qt::Key_Back);
    EXPECT_TRUE(waitUntil([&] { return leaveDialog->property("visible").toBool(); }));
    QMetaObject::invokeMethod(leaveDialog, "close");
    // The dialog has to be really closed before the last part, or its being visible there would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !leaveDialog->property("visible").toBool(); }));

    // Empties what the first part sent, so the final check speaks for the second Escape alone.
    session.keys.clear();
    session.panel.setObserverMode(true);
    // Gives the keys back to the page's capture item, as the dialog may have taken the focus while
    // it was open.
    item("keyCapture")->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return leaveDialog->property("visible").toBool(); }));
    EXPECT_TRUE(session.keys.empty());
}

}  // namespace

#include "control_panel_page_test.moc"
