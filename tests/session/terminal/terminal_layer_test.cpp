// The control panel's terminal layer: made while its flag is on, its columns and rows follow its
// size, it takes the keys from the page, and a right click copies or pastes.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include "app/session/input/RemoteInputController.h"
#include "app/session/menu/SessionMenu.h"
#include "app/session/panel/ControlPanelModel.h"
#include "app/session/terminal/TerminalController.h"
#include "app/session/terminal/TerminalModel.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/session/panel/panel_page_fakes.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::waitUntil;

// Offers the page the properties and invokable methods of its controller, backed by real panel,
// input and terminal objects and by fakes for the menu and host actions. The object properties are
// CONSTANT because their pointers stay the same for the session's life. Q_OBJECT in a .cpp file is
// why the .moc file is included at the end.
class FakeSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool controlledSide MEMBER controlledSide CONSTANT)
    Q_PROPERTY(app::ControlPanelModel* panel READ panelObject CONSTANT)
    Q_PROPERTY(QObject* menu READ menuObject CONSTANT)
    Q_PROPERTY(app::RemoteInputController* remoteInput READ remoteInputObject CONSTANT)
    Q_PROPERTY(QObject* appState READ appState CONSTANT)
    Q_PROPERTY(QObject* hostActions READ hostActionsObject CONSTANT)
    Q_PROPERTY(app::TerminalModel* terminal READ terminalObject CONSTANT)
    Q_PROPERTY(app::TerminalController* terminalController READ terminalControllerObject CONSTANT)
public:
    FakeSession() {
        app::Menu menu = app::buildMainMenu(true);
        app::buildSubMenus(menu, false);
        panel.setMenu(menu);
    }
    bool controlledSide = false;
    // Member order matters here: remoteInput is constructed from panel, and terminalController
    // from terminal, so each must be declared after the object it is given.
    app::ControlPanelModel panel;
    tmtest::SilentMenu menu;
    // Collects what the second input sink receives. The typing test needs it to stay empty while
    // the terminal has the keys.
    std::vector<Json> keys;
    app::RemoteInputController remoteInput{
        panel, app::RemoteInputSinks{[](const Json&) {},
                                     [this](const Json& data) { keys.push_back(data); }}};
    tmtest::FakeHostActions hostActions;
    app::TerminalModel terminal;
    QString clipboard;
    QStringList copied;
    app::TerminalController terminalController{
        terminal, app::TerminalClipboard{
                      .text = [this] { return clipboard; },
                      .setText = [this](const QString& text) { copied << text; },
                  }};

    app::ControlPanelModel* panelObject() { return &panel; }
    QObject* menuObject() { return &menu; }
    app::RemoteInputController* remoteInputObject() { return &remoteInput; }
    QObject* appState() const { return nullptr; }
    QObject* hostActionsObject() { return &hostActions; }
    app::TerminalModel* terminalObject() { return &terminal; }
    app::TerminalController* terminalControllerObject() { return &terminalController; }
    Q_INVOKABLE void endSession() {}
    Q_INVOKABLE void endRemoteControl() {}
};

class TerminalLayerTest : public tmtest::QmlComponentFixture {
protected:
    // The context property must be set before the QML is loaded, since the page binds its
    // controller to that name. Returns null when loading gave no window, which the tests catch
    // with ASSERT_TRUE.
    QQuickWindow* open() {
        engine.rootContext()->setContextProperty("fakeSession", &session);
        QQuickWindow* shown = load(R"(
import QtQuick
import Telmora

Window {
    width: 800
    height: 600
    ControlPanelPage {
        anchors.fill: parent
        controller: fakeSession
    }
}
)");
        if (shown) {
            shown->show();
            // Key events go to the focus item of an active window, so the window is activated as
            // well as shown, and the tests start only once it is exposed.
            shown->requestActivate();
            QTest::qWaitForWindowExposed(shown);
        }
        return shown;
    }
    // The view need not exist as soon as the flag is set, so this polls for it. The predicate
    // stores what it finds, and the result stays null if the view never came.
    QQuickItem* showTerminal() {
        session.panel.setTerminalVisible(true);
        QQuickItem* view = nullptr;
        waitUntil([&] { return (view = item("terminalView")) != nullptr; });
        return view;
    }
    // Takes the first argument of each emission, so comparing the list checks the texts, their
    // order and how many signals there were.
    QStringList outputs(const QSignalSpy& spy) {
        QStringList texts;
        for (const QList<QVariant>& call : spy) {
            texts << call.at(0).toString();
        }
        return texts;
    }

    FakeSession session;
};

TEST_F(TerminalLayerTest, TheFlagMakesTheViewWhoseSizeSetsColumnsAndRows) {
    ASSERT_TRUE(open());
    // Before the flag is set there must be no view at all.
    EXPECT_EQ(item("terminalView"), nullptr);
    QQuickItem* view = showTerminal();
    ASSERT_NE(view, nullptr);
    const qreal cellWidth = view->property("cellWidth").toReal();
    const qreal cellHeight = view->property("cellHeight").toReal();
    ASSERT_GT(cellWidth, 0);
    ASSERT_GE(cellHeight, 13 * 1.2);
    EXPECT_EQ(view->width(), 800);
    // The cast drops the fraction, as a column that fits only in part does not count. With cells
    // 7.8 wide, 800 / 7.8 is 102.56, which gives 102 columns.
    EXPECT_EQ(session.terminal.columns(), int(800 / cellWidth));
    EXPECT_EQ(session.terminal.rows(), int(600 / cellHeight));

    window->resize(500, 300);
    // The new window size reaches the view through the event loop, hence the wait. The cell size
    // read earlier is used again because resizing must change the number of cells and not their
    // size.
    ASSERT_TRUE(waitUntil([&] { return view->width() == 500; }));
    EXPECT_EQ(session.terminal.columns(), int(500 / cellWidth));
    EXPECT_EQ(session.terminal.rows(), int(300 / cellHeight));

    session.panel.setTerminalVisible(false);
    EXPECT_TRUE(waitUntil([&] { return item("terminalView") == nullptr; }));
    // Checked last, so that QML warnings raised while the view is taken away count too.
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

TEST_F(TerminalLayerTest, TypingGoesToTheTerminalAndNotToTheHostsKeyboard) {
    ASSERT_TRUE(open());
    QQuickItem* view = showTerminal();
    ASSERT_NE(view, nullptr);
    // Without waiting for the focus, the first keys could arrive before the view can take them.
    ASSERT_TRUE(waitUntil([&] { return view->hasActiveFocus(); }));
    QSignalSpy output(&session.terminal, &app::TerminalModel::output);
    QTest::keyClick(window.get(), Qt::Key_L);
    QTest::keyClick(window.get(), Qt::Key_Up);
    QTest::keyClick(window.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Return);
    // Each key gives one output: Up becomes an escape sequence and Ctrl+C the control byte 3. The
    // same keys must not also reach the remote input's sink, or the host would get them twice.
    EXPECT_EQ(outputs(output), (QStringList{"l", "\x1b[A", "\x03", "\r"}));
    EXPECT_TRUE(session.keys.empty());
}

TEST_F(TerminalLayerTest, RightClickCopiesADraggedSelectionThenPastes) {
    // Written before the view exists: the text lives in the model, and the view shows what is
    // already there once it is made.
    session.terminal.write(QStringLiteral("hello world"));
    ASSERT_TRUE(open());
    QQuickItem* view = showTerminal();
    ASSERT_NE(view, nullptr);
    const qreal cellWidth = view->property("cellWidth").toReal();
    const qreal middle = view->property("cellHeight").toReal() / 2;
    // Gives the middle of a cell in the first row, in window coordinates. Aiming half a cell in
    // keeps the rounding to whole pixels from landing in a neighbouring cell.
    const auto at = [&](int column) {
        return view->mapToScene(QPointF((column + 0.5) * cellWidth, middle)).toPoint();
    };
    QSignalSpy output(&session.terminal, &app::TerminalModel::output);
    // In "hello world" the second word fills columns 6 to 10, so the drag starts on "w" and ends
    // on "d". The move in between makes it a drag with several steps, not one jump.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at(6));
    QTest::mouseMove(window.get(), at(8));
    QTest::mouseMove(window.get(), at(10));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at(10));
    ASSERT_TRUE(session.terminalController.hasSelection());

    // Set before the first right click, so that the zero outputs below prove this click only
    // copies. The click is at column 2, outside the selection: where it falls does not matter.
    session.clipboard = QStringLiteral("pwd\n");
    QTest::mouseClick(window.get(), Qt::RightButton, {}, at(2));
    EXPECT_EQ(session.copied, QStringList{QStringLiteral("world")});
    EXPECT_FALSE(session.terminalController.hasSelection());
    EXPECT_EQ(output.count(), 0);

    // The first click cleared the selection, so the same click at the same place now pastes.
    QTest::mouseClick(window.get(), Qt::RightButton, {}, at(2));
    EXPECT_EQ(outputs(output), QStringList{QStringLiteral("pwd\n")});
}

}  // namespace

#include "terminal_layer_test.moc"
