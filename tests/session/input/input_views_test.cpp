// The QML pieces of remote input, loaded from the app module offscreen: the mouse pad, the
// special-keys row and the key capture item, wired to a real RemoteInputController.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QQmlContext>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "app/session/input/RemoteInputController.h"
#include "app/session/input/XKeysyms.h"
#include "app/session/panel/ControlPanelModel.h"
#include "tests/core/ui/QmlComponentFixture.h"

#include "tests/session/input/recorded_commands.h"

namespace {

using app::Json;

// Loads small QML scenes and drives them with mouse and key events, then checks what a real
// RemoteInputController sends. The scenes reach the controller as "remoteInput"; its two sinks
// append each command to the mouse and keys vectors, and masks() and keyTexts() reduce these to
// short lists for comparison. A test first calls open() with a scene, then looks up items by
// object name and acts on them. The scenes' bindings also read the controller, so the tests can
// check both directions.
class InputViewsTest : public tmtest::QmlComponentFixture {
protected:
    // The views send in control mode.
    InputViewsTest() { panel.setObserverMode(false); }

    QQuickWindow* open(const QByteArray& qml) {
        // Must come before the load: the scene's bindings read remoteInput while it is being
        // created and would not find the name.
        engine.rootContext()->setContextProperty("remoteInput", &input);
        return load(qml);
    }

    std::vector<int> masks() const { return tmtest::masksOf(mouse); }
    std::vector<std::string> keyTexts() const { return tmtest::keyTextsOf(keys); }
    // Sends a key event the way the xcb platform does, with the keysym as native virtual key.
    bool sendKey(QEvent::Type type, int key, quint32 keysym, Qt::KeyboardModifiers modifiers,
                 const QString& text = {}) {
        // The arguments after the modifiers are the native scan code, virtual key and native
        // modifiers; the keysym goes in the middle one.
        QKeyEvent event(type, key, modifiers, 0, keysym, 0, text);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and its accepted state can be read on return.
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    }

    std::vector<Json> mouse;
    std::vector<Json> keys;
    app::ControlPanelModel panel;
    // Declared last because members are built in order and destroyed in reverse: the panel and
    // both vectors exist for as long as the controller that uses them.
    app::RemoteInputController input{
        panel, app::RemoteInputSinks{[this](const Json& c) { mouse.push_back(c); },
                                     [this](const Json& c) { keys.push_back(c); }}};
};

using Masks = std::vector<int>;
using Texts = std::vector<std::string>;

// The position runs in a circle: a drag step calls dragMousePad, the controller changes
// mousePadLeft and mousePadTop, and the bindings on x and y move the pad.
constexpr const char* kPadScene = R"(
import QtQuick
import Telmora

Window {
    width: 480
    height: 360
    VirtualMousePad {
        objectName: "pad"
        x: remoteInput.mousePadLeft
        y: remoteInput.mousePadTop
        onMouseLeftButtonClick: remoteInput.padLeft()
        onMouseRightButtonClick: remoteInput.padRight()
        onMouseCenterUpButtonClick: remoteInput.padUp()
        onMouseCenterDownButtonClick: remoteInput.padDown()
        onDragStep: (dx, dy) => remoteInput.dragMousePad(dx, dy)
    }
}
)";

TEST_F(InputViewsTest, ThePadIsLaidOutLeftMiddleColumnRight) {
    ASSERT_TRUE(open(kPadScene));
    QQuickItem* pad = item("pad");
    ASSERT_TRUE(pad);
    // The width is the sum of the three columns, 50 + 33.3 + 50, compared with a tolerance because
    // it is a floating-point sum.
    EXPECT_NEAR(pad->implicitWidth(), 133.3, 0.01);
    EXPECT_DOUBLE_EQ(pad->implicitHeight(), 100.0);
    // Maps each button into the pad's coordinates, so it does not matter how deeply it is nested.
    // A missing button gives an empty rectangle, which fails the comparison instead of
    // dereferencing null.
    const auto box = [&](const char* name) {
        QQuickItem* button = item(name);
        return button ? QRectF(button->mapToItem(pad, QPointF(0, 0)), button->size()) : QRectF();
    };
    EXPECT_EQ(box("padLeftButton"), QRectF(0, 0, 50, 100));
    EXPECT_EQ(box("padUpperMiddleButton"), QRectF(50, 0, 33.3, 50));
    EXPECT_EQ(box("padLowerMiddleButton"), QRectF(50, 50, 33.3, 50));
    // The right column starts at 50 + 33.3. QRectF compares with a small tolerance, so rounding
    // does not matter.
    EXPECT_EQ(box("padRightButton"), QRectF(83.3, 0, 50, 100));
}

TEST_F(InputViewsTest, TappingEachPadButtonCallsItsHandler) {
    ASSERT_TRUE(open(kPadScene));
    for (const char* name :
         {"padLeftButton", "padUpperMiddleButton", "padLowerMiddleButton", "padRightButton"}) {
        QQuickItem* button = item(name);
        ASSERT_TRUE(button) << name;
        click(button);
    }
    // The order follows the names above. Both middle buttons send mask 301, so only the sign of y,
    // checked next, tells up from down.
    ASSERT_EQ(masks(), (Masks{201, 301, 301, 203}));
    EXPECT_EQ(mouse[1]["y"], 5);
    EXPECT_EQ(mouse[2]["y"], -5);
}

TEST_F(InputViewsTest, DraggingThePadMovesItAndTheHostPointerWithoutClicking) {
    input.setVideoBoxX(20);
    ASSERT_TRUE(open(kPadScene));
    QQuickItem* button = item("padUpperMiddleButton");
    ASSERT_TRUE(button);
    // A point near the middle of the upper middle button, which is 33.3 wide and 50 high.
    const QPoint start = button->mapToScene(QPointF(15, 25)).toPoint();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, start);
    // Twelve moves of 5 pixels make 60 in all, sideways only, so the top of the pad must not
    // change.
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(window.get(), start + QPoint(5 * step, 0));
    }
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));

    // A range, because Qt's drag handling begins only after the pointer has gone a small distance,
    // and the pad may then move less than the full 60.
    EXPECT_GT(input.mousePadLeft(), 230.0);
    EXPECT_LE(input.mousePadLeft(), 260.0);
    EXPECT_DOUBLE_EQ(input.mousePadTop(), 200.0);
    EXPECT_DOUBLE_EQ(item("pad")->x(), input.mousePadLeft());
    ASSERT_FALSE(mouse.empty());
    for (const Json& command : mouse) {
        EXPECT_EQ(command["mask"], 8) << "a drag clicks no button";
    }
    // The host's x is counted from the video box, which starts at 20, and cut to a whole number: a
    // pad at 250.5 would give 230.
    EXPECT_DOUBLE_EQ(mouse.back()["x"].get<double>(), std::trunc(input.mousePadLeft() - 20));
    EXPECT_DOUBLE_EQ(mouse.back()["y"].get<double>(), 200.0);
}

constexpr const char* kPanelScene = R"(
import QtQuick
import Telmora

Window {
    width: 800
    height: 100
    SpecialKeysPanel {
        objectName: "panel"
        controller: remoteInput.specialKeys
    }
}
)";

TEST_F(InputViewsTest, TheRowShowsTwelveLabelledKeysSideBySide) {
    ASSERT_TRUE(open(kPanelScene));
    // The position in this list is the number in the object name, so specialKey0 is Ctrl and
    // specialKey4 is Esc; the next test relies on that.
    const QStringList expected = {"Ctrl",   "Alt",  "Shift", "meta", "Esc",    "Insert",
                                  "Delete", "Home", "End",   "PgUp", "PgDown", "Tab"};
    double previousRight = 0;
    for (int index = 0; index < 12; ++index) {
        QQuickItem* key = item(("specialKey" + std::to_string(index)).c_str());
        ASSERT_TRUE(key) << index;
        EXPECT_EQ(key->property("modelData").toString(), expected[index]);
        EXPECT_DOUBLE_EQ(key->property("radius").toDouble(), 0.0);
        // Each key must begin exactly where the one before it ended, the first at 0, which rules
        // out gaps and overlaps.
        EXPECT_DOUBLE_EQ(key->x(), previousRight);
        previousRight = key->x() + key->width();
    }
}

TEST_F(InputViewsTest, TappingTheRowSwitchesModifiersAndSendsKeys) {
    ASSERT_TRUE(open(kPanelScene));
    QQuickItem* ctrl = item("specialKey0");
    QQuickItem* esc = item("specialKey4");
    ASSERT_TRUE(ctrl && esc);
    click(ctrl);
    EXPECT_TRUE(input.specialKeys()->flag(0));
    EXPECT_TRUE(ctrl->property("selected").toBool());
    click(esc);
    // The list holds Esc alone, so tapping Ctrl changed its state without sending a key.
    EXPECT_EQ(keyTexts(), (Texts{"esc+", "esc-"}));
    EXPECT_EQ(keys[0]["Ctrl"], true);
    // The release carries Ctrl too, because the modifier stays on until it is tapped again.
    EXPECT_EQ(keys[1]["Ctrl"], true);
    EXPECT_FALSE(esc->property("selected").toBool());
    click(ctrl);
    EXPECT_FALSE(ctrl->property("selected").toBool());
}

// The text field and the shortcut compete with the capture for keys: one by taking the focus, the
// other by claiming Ctrl+Q in the same window.
constexpr const char* kCaptureScene = R"(
import QtQuick
import Telmora

Window {
    id: root
    property bool shortcutFired: false
    width: 300
    height: 300
    RemoteKeyCapture {
        objectName: "capture"
        width: 300
        height: 200
        input: remoteInput
        focus: true
    }
    TextInput {
        objectName: "chat"
        y: 220
        width: 200
        height: 30
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: root.shortcutFired = true
    }
}
)";

TEST_F(InputViewsTest, TheFocusedCaptureSendsKeysWithTheirKeysyms) {
    ASSERT_TRUE(open(kCaptureScene));
    // An item gets active focus only in an active window, so the focus checks would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* capture = item("capture");
    ASSERT_TRUE(capture);
    capture->forceActiveFocus();
    ASSERT_TRUE(capture->hasActiveFocus());

    EXPECT_TRUE(sendKey(QEvent::KeyPress, Qt::Key_Control, app::xkeysym::kControlR, {}));
    EXPECT_TRUE(sendKey(QEvent::KeyPress, Qt::Key_7, app::xkeysym::kKp0 + 7,
                        Qt::ControlModifier | Qt::KeypadModifier, "7"));
    EXPECT_TRUE(
        sendKey(QEvent::KeyRelease, Qt::Key_Control, app::xkeysym::kControlR, Qt::ControlModifier));
    // Qt has one key code for both Control keys; the right-hand name comes from the keysym.
    // Likewise kKp0 + 7 makes the digit a keypad key.
    EXPECT_EQ(keyTexts(), (Texts{"RControl+", "NUM7+", "RControl-"}));
    EXPECT_EQ(keys[1]["Ctrl"], true);
    // The release event still carries ControlModifier, yet the flag must be off, since the key
    // being released is Control itself.
    EXPECT_EQ(keys[2]["Ctrl"], false);
}

TEST_F(InputViewsTest, KeysTypedIntoAnotherFieldNeverReachTheHost) {
    ASSERT_TRUE(open(kCaptureScene));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* chat = item("chat");
    ASSERT_TRUE(chat);
    chat->forceActiveFocus();
    sendKey(QEvent::KeyPress, Qt::Key_B, 'b', {}, "b");
    sendKey(QEvent::KeyRelease, Qt::Key_B, 'b', {}, "b");
    // Shows that the events did arrive in the window, so the empty key list below is not due to
    // lost input.
    EXPECT_EQ(chat->property("text").toString(), "b");
    EXPECT_TRUE(keys.empty());
}

TEST_F(InputViewsTest, TheCaptureTakesShortcutKeysForTheHost) {
    ASSERT_TRUE(open(kCaptureScene));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    item("capture")->forceActiveFocus();
    // Qt offers a key to the focused item as a shortcut override before it fires a shortcut; an
    // item that accepts it gets an ordinary key press. With a modifier, keyClick also presses and
    // releases Control, hence four key texts.
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->property("shortcutFired").toBool());
    EXPECT_EQ(keyTexts(), (Texts{"CONTROL+", "Q+", "Q-", "CONTROL-"}));
    EXPECT_EQ(keys[1]["Ctrl"], true);

    item("chat")->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    // The same keys fire the shortcut from the text field, which proves that it works and that the
    // capture was what held it back.
    EXPECT_TRUE(window->property("shortcutFired").toBool()) << "elsewhere shortcuts still work";
}

}  // namespace
