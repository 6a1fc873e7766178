// The object the control panel page talks to: the control panel model's modes reach the pointer,
// key and row handlers, and the combinations and Android entries go out whatever the mode.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <limits>
#include <memory>
#include <vector>

#include "app/session/input/RemoteInputController.h"
#include "app/session/input/XKeysyms.h"
#include "app/session/panel/ControlPanelModel.h"
#include "tests/support/qt_wait.h"

#include "tests/session/input/recorded_commands.h"

namespace {

using app::ControlPanelModel;
using app::Json;
using app::RemoteInputController;

// The page in control mode (a new model starts in observer mode). Its view and the host's screen
// have the same size: scale 1 until the view changes.
std::unique_ptr<ControlPanelModel> controlModePanel() {
    auto panel = std::make_unique<ControlPanelModel>();
    // Needed because an observing controller would drop most of the input these tests send.
    panel->setObserverMode(false);
    return panel;
}

// Joins a real ControlPanelModel to the controller and replaces only the outer edges: mouse and
// key commands go into two lists, and delayed tasks are stored instead of run. Tests change modes
// on the model and send events to the controller, so they also cover the signals between the two.
class RemoteInputControllerTest : public ::testing::Test {
protected:
    struct Pending {
        int delayMs;
        std::function<void()> task;
    };

    std::vector<Json> mouse;
    std::vector<Json> keys;
    std::vector<Pending> pending;
    // Must stay above the controller, which is constructed from a reference to the model; members
    // are destroyed in reverse order, so the model outlives it.
    std::unique_ptr<ControlPanelModel> panel = controlModePanel();
    // The clock stands still at 0, and touchDevice is true because the keyboard row blocks the
    // pointer only on a touch device.
    RemoteInputController input{
        *panel,
        app::RemoteInputSinks{[this](const Json& c) { mouse.push_back(c); },
                              [this](const Json& c) { keys.push_back(c); }},
        app::RemoteInputTiming{.clock = [] { return qint64{0}; },
                               .scheduler =
                                   [this](int delayMs, std::function<void()> task) {
                                       pending.push_back({delayMs, task});
                                   },
                               .gestures = app::PointerGestureTracker::Settings{},
                               .touchDevice = true}};

    std::vector<int> masks() const { return tmtest::masksOf(mouse); }
    std::vector<std::string> keyTexts() const { return tmtest::keyTextsOf(keys); }
};

using Masks = std::vector<int>;
using Texts = std::vector<std::string>;

TEST_F(RemoteInputControllerTest, StartsInControlModeAtScaleOneWithThePadAt200) {
    EXPECT_FALSE(input.observerMode());
    EXPECT_DOUBLE_EQ(input.videoScale(), 1.0);
    EXPECT_FALSE(input.keyboardRowBlocksPointer());
    EXPECT_DOUBLE_EQ(input.mousePadLeft(), 200.0);
    EXPECT_DOUBLE_EQ(input.mousePadTop(), 200.0);
}

// The repeated view size changes nothing and raises no second signal. At scale 0.5 the press at
// (10, 20) goes out as (20, 40), while the wheel amount stays -120. The right button moves by one
// unit only, so its release still counts as a click and gives 203. The left button's 203 is the
// long press, sent between its 9 and 10.
TEST_F(RemoteInputControllerTest, TheVideoViewsEventsUseTheCurrentScale) {
    QSignalSpy scaleChanged(panel.get(), &ControlPanelModel::videoScaleChanged);
    // Half the host's screen in each direction.
    panel->setLocalViewSize(640, 370);
    panel->setLocalViewSize(640, 370);
    EXPECT_EQ(scaleChanged.count(), 1);
    EXPECT_DOUBLE_EQ(input.videoScale(), 0.5);
    input.pointerPressed(10, 20, Qt::RightButton);
    input.pointerMoved(11, 20);
    input.pointerReleased(11, 20, Qt::RightButton);
    input.pointerHovered(100.7, 40.2);
    input.wheel(0, -120);
    input.pointerPressed(10, 20, Qt::LeftButton);
    input.longPress();
    input.pointerReleased(10, 20, Qt::LeftButton);
    EXPECT_EQ(masks(), (Masks{8, 8, 203, 8, 301, 9, 203, 10, 8}));
    EXPECT_EQ(mouse[0].dump(), R"({"mask":8,"x":20.0,"y":40.0})");
    EXPECT_EQ(mouse[3].dump(), R"({"mask":8,"x":200.0,"y":80.0})");
    EXPECT_EQ(mouse[4].dump(), R"({"mask":301,"x":0.0,"y":-120.0})");
    EXPECT_EQ(mouse[5].dump(), R"({"mask":9,"x":20.0,"y":40.0})");
}

// Runs the same inputs with observer mode on and then off. While it is on, the pad still moves
// from 200 to 205 but nothing is sent for it.
TEST_F(RemoteInputControllerTest, ObserverModeSilencesPointerKeysAndRowButNotTheCombinations) {
    QSignalSpy modeChanged(panel.get(), &ControlPanelModel::observerModeChanged);
    panel->setObserverMode(true);
    EXPECT_EQ(modeChanged.count(), 1);
    input.pointerPressed(1, 1, Qt::LeftButton);
    input.pointerReleased(1, 1, Qt::LeftButton);
    input.padLeft();
    input.dragMousePad(5, 5);
    input.handleKey(app::KeyInput{.pressed = true, .qtKey = Qt::Key_A, .keysym = 'a'});
    input.specialKeys()->onSpecialKeyPressed(4);
    EXPECT_TRUE(mouse.empty());
    EXPECT_TRUE(keys.empty());
    EXPECT_DOUBLE_EQ(input.mousePadLeft(), 205.0);

    // Explicit actions skip the observer check, and so does the Android entry below.
    input.confirmLockScreenKeys();
    input.ctrlAltDel();
    EXPECT_EQ(keyTexts(), (Texts{"l+", "l-", "delete+", "delete-"}));
    input.sendAndroidBack();
    EXPECT_EQ(masks(), (Masks{18}));

    // Only input made from now on shows up; what was dropped in observer mode is not kept and sent
    // later. The A key gives just "A+" because no release is passed in, whereas the row's key 4
    // sends both halves of esc.
    panel->setObserverMode(false);
    input.handleKey(app::KeyInput{.pressed = true, .qtKey = Qt::Key_A, .keysym = 'a'});
    input.specialKeys()->onSpecialKeyPressed(4);
    input.padLeft();
    EXPECT_EQ(keyTexts(), (Texts{"l+", "l-", "delete+", "delete-", "A+", "esc+", "esc-"}));
    EXPECT_EQ(masks(), (Masks{18, 201}));
}

// The key event itself has no modifiers set, so the Alt flag in the command can only come from the
// row's sticky key.
TEST_F(RemoteInputControllerTest, TypedKeysCarryTheRowsStickyModifiers) {
    input.specialKeys()->onSpecialKeyPressed(app::SpecialKeysController::kAlt);
    input.handleKey(app::KeyInput{.pressed = true, .qtKey = Qt::Key_F4, .keysym = 0xffc1});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]["LogicalKey"], "F4");
    EXPECT_EQ(keys[0]["Alt"], true);
}

// Each box setter raises its own signal. The pad ends at (220, 190), and less the box origin (100,
// 50) that is (120, 140) on the host at scale 1. The NaN drag neither moves the pad nor notifies,
// so one signal and one command remain.
TEST_F(RemoteInputControllerTest, PadDragsFollowTheVideoBoxAndNotifyThePage) {
    QSignalSpy padMoved(&input, &RemoteInputController::mousePadMoved);
    QSignalSpy boxChanged(&input, &RemoteInputController::videoBoxChanged);
    input.setVideoBoxX(100);
    input.setVideoBoxY(50);
    EXPECT_EQ(boxChanged.count(), 2);
    input.dragMousePad(20, -10);
    input.dragMousePad(std::numeric_limits<double>::quiet_NaN(), 0);
    EXPECT_EQ(padMoved.count(), 1);
    EXPECT_DOUBLE_EQ(input.mousePadLeft(), 220.0);
    EXPECT_DOUBLE_EQ(input.mousePadTop(), 190.0);
    ASSERT_EQ(mouse.size(), 1u);
    EXPECT_EQ(mouse[0].dump(), R"({"mask":8,"x":120.0,"y":140.0})");
}

// Up and down share mask 301, so only the sign of y tells them apart.
TEST_F(RemoteInputControllerTest, ThePadButtonsSendTheirCommands) {
    input.padLeft();
    input.padRight();
    input.padUp();
    input.padDown();
    EXPECT_EQ(masks(), (Masks{201, 203, 301, 301}));
    EXPECT_EQ(mouse[2]["y"], 5);
    EXPECT_EQ(mouse[3]["y"], -5);
}

// The press and release vanish; the 8 is the hover and the 203 is the pad's right button.
TEST_F(RemoteInputControllerTest, TheKeyboardRowFlagSilencesTheVideoViewOnly) {
    panel->setKeyboardRowVisible(true);
    input.pointerPressed(1, 1, Qt::LeftButton);
    input.pointerReleased(1, 1, Qt::LeftButton);
    input.pointerHovered(1, 1);
    input.padRight();
    EXPECT_EQ(masks(), (Masks{8, 203}));
}

// Home sends both of its commands at once and leaves nothing pending, so the single stored task
// belongs to Recents.
TEST_F(RemoteInputControllerTest, AndroidRecentsWaitsHalfASecondForItsSecondHalf) {
    input.sendAndroidHome();
    input.sendAndroidRecents();
    EXPECT_EQ(masks(), (Masks{33, 34, 33}));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].delayMs, 500);
    pending[0].task();
    EXPECT_EQ(masks(), (Masks{33, 34, 33, 34}));
}

TEST_F(RemoteInputControllerTest, ResetPutsThePadBackAndTheStickyKeysOff) {
    input.dragMousePad(30, 30);
    input.specialKeys()->onSpecialKeyPressed(app::SpecialKeysController::kShift);
    input.handleKey(app::KeyInput{
        .pressed = true, .qtKey = Qt::Key_AltGr, .keysym = app::xkeysym::kIsoLevel3Shift});
    // Created after the drag so that it counts only the signal raised by the reset.
    QSignalSpy padMoved(&input, &RemoteInputController::mousePadMoved);
    input.reset();
    EXPECT_EQ(padMoved.count(), 1);
    EXPECT_DOUBLE_EQ(input.mousePadLeft(), 200.0);
    EXPECT_DOUBLE_EQ(input.mousePadTop(), 200.0);
    EXPECT_FALSE(input.specialKeys()->flag(app::SpecialKeysController::kShift));
    // Drops the command recorded for AltGr, so that keys[0] below is the A typed after the reset.
    keys.clear();
    input.handleKey(app::KeyInput{.pressed = true, .qtKey = Qt::Key_A, .keysym = 'a'});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]["Shift"], false);
    EXPECT_EQ(keys[0]["Alt"], false) << "keys held before the reset are forgotten";
}

// Both modes are set before the controller exists, so it has to read them from the model when it
// is built and not wait for a change signal. The key sink can be left empty because this test
// sends no keys.
TEST(RemoteInputControllerModelTest, TakesTheModelsModesAtStartAndTheRowOnlyOnATouchDevice) {
    std::vector<Json> mouse;
    ControlPanelModel panel;  // observer mode
    panel.setKeyboardRowVisible(true);
    RemoteInputController input(
        panel, app::RemoteInputSinks{[&](const Json& c) { mouse.push_back(c); }, {}},
        app::RemoteInputTiming{.touchDevice = false});
    EXPECT_TRUE(input.observerMode());
    input.pointerHovered(1, 1);
    EXPECT_TRUE(mouse.empty());
    // A change made after construction must reach the controller as well: the same hover that was
    // dropped above now sends a command.
    panel.setObserverMode(false);
    EXPECT_FALSE(input.keyboardRowBlocksPointer()) << "a mouse is not a touch on the row";
    input.pointerHovered(1, 1);
    EXPECT_EQ(mouse.size(), 1u);
}

// No timing is passed in, so the default scheduler is the one under test. The model is still in
// its initial observer mode, which does not hold back Recents.
TEST(RemoteInputControllerDefaultsTest, RecentsSecondHalfArrivesFromTheEventLoop) {
    std::vector<Json> mouse;
    ControlPanelModel panel;
    RemoteInputController input(
        panel, app::RemoteInputSinks{[&](const Json& c) { mouse.push_back(c); }, {}});
    input.sendAndroidRecents();
    // Only the first half may be there right after the call; the second must come from the delayed
    // task.
    ASSERT_EQ(mouse.size(), 1u);
    // Asserted, not just expected, since the next line reads the second command and would run past
    // the end of the list if it never came.
    ASSERT_TRUE(tmtest::waitUntil([&] { return mouse.size() == 2; }));
    EXPECT_EQ(mouse[1]["mask"], 34);
}

}  // namespace
