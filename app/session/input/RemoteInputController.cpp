/*
 * Routes the page's pointer, pad, navigation and key calls to four helpers, which turn them into
 * commands for the two sinks given by the session. Pointer and pad calls end in pointer_,
 * navigation in android_, the special-keys row in specialKeys_ and captured keys in keys_, which
 * asks specialKeys_ for the sticky modifiers. The follow methods push the panel model's values
 * into the helpers, once at construction and again on each change signal. The two confirmed
 * combinations skip the helpers and go straight to the key sink.
 */
#include "app/session/input/RemoteInputController.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include "app/core/logging/AppLog.h"
#include "app/session/panel/ControlPanelModel.h"

namespace app {

namespace {

// Without style hints the tracker's own default settings stay in place.
PointerGestureTracker::Settings platformGestureSettings() {
    PointerGestureTracker::Settings settings;
    if (const QStyleHints* hints = QGuiApplication::styleHints()) {
        settings.doubleClickIntervalMs = hints->mouseDoubleClickInterval();
        settings.clickSlop = hints->startDragDistance();
    }
    return settings;
}

// The cast does not check its input, so callers must pass real Qt::MouseButton values, such as 1
// for the left and 2 for the right button.
Qt::MouseButton mouseButton(int button) {
    return static_cast<Qt::MouseButton>(button);
}

}  // namespace

// Member order matters here: sinks_ is set before the helpers that take its functions, and
// specialKeys_ is declared before keys_, whose callback reads it on each call and so sees the
// current sticky modifiers. The argument of value_or is evaluated even when timing carries
// gestures, so the style hints are read in both cases.
RemoteInputController::RemoteInputController(const ControlPanelModel& panel, RemoteInputSinks sinks,
                                             RemoteInputTiming timing, QObject* parent)
    : QObject(parent),
      panel_(panel),
      sinks_(std::move(sinks)),
      touchDevice_(timing.touchDevice.value_or(kTouchPlatform)),
      pointer_(sinks_.sendMouse,
               timing.clock ? std::move(timing.clock) : PointerGestureTracker::steadyClock(),
               timing.gestures.value_or(platformGestureSettings())),
      android_(
          sinks_.sendMouse,
          timing.scheduler
              ? std::move(timing.scheduler)
              // Tied to this object: a wait still running when the page closes sends nothing.
              : AndroidNavigationSender::Scheduler([this](int delayMs, std::function<void()> task) {
                    QTimer::singleShot(delayMs, this, std::move(task));
                })),
      specialKeys_(sinks_.sendKey),
      keys_(sinks_.sendKey, [this] { return specialKeys_.stickyModifiers(); }) {
    // The signals report later changes only, so the model's present values are pulled in once by
    // hand.
    followObserverMode();
    followVideoScale();
    followKeyboardRow();
    connect(&panel_, &ControlPanelModel::observerModeChanged, this,
            &RemoteInputController::followObserverMode);
    connect(&panel_, &ControlPanelModel::videoScaleChanged, this,
            &RemoteInputController::followVideoScale);
    connect(&panel_, &ControlPanelModel::keyboardRowVisibleChanged, this,
            &RemoteInputController::followKeyboardRow);
}

// All three helpers that check the mode themselves are told together; leaving one out would let
// its commands through while observing.
void RemoteInputController::followObserverMode() {
    const bool on = panel_.observerMode();
    pointer_.setObserverMode(on);
    keys_.setObserverMode(on);
    specialKeys_.setObserverMode(on);
}

void RemoteInputController::followVideoScale() {
    pointer_.setVideoScale(panel_.videoScale());
}

// Both conditions must hold: with touchDevice_ false, showing the row leaves the pointer
// unblocked.
void RemoteInputController::followKeyboardRow() {
    pointer_.setKeyboardRowBlocksPointer(touchDevice_ && panel_.keyboardRowVisible());
}

// The origin is stored as one point, so the other coordinate is read back and kept: with (10, 20),
// setting x to 30 gives (30, 20). An equal value returns early, which keeps a QML binding from
// being notified for nothing.
void RemoteInputController::setVideoBoxX(double x) {
    if (x == videoBoxX()) {
        return;
    }
    pointer_.setVideoBoxOrigin(QPointF(x, videoBoxY()));
    emit videoBoxChanged();
}

void RemoteInputController::setVideoBoxY(double y) {
    if (y == videoBoxY()) {
        return;
    }
    pointer_.setVideoBoxOrigin(QPointF(videoBoxX(), y));
    emit videoBoxChanged();
}

void RemoteInputController::pointerPressed(double x, double y, int button) {
    pointer_.press(mouseButton(button), QPointF(x, y));
}

void RemoteInputController::pointerMoved(double x, double y) {
    pointer_.move(QPointF(x, y));
}

void RemoteInputController::pointerHovered(double x, double y) {
    pointer_.hover(QPointF(x, y));
}

void RemoteInputController::pointerReleased(double x, double y, int button) {
    pointer_.release(mouseButton(button), QPointF(x, y));
}

void RemoteInputController::wheel(double dx, double dy) {
    pointer_.wheel(dx, dy);
}

void RemoteInputController::longPress() {
    pointer_.longPressElapsed();
}

void RemoteInputController::padLeft() {
    AppLog::logger().debug("mouse pad: left button");
    pointer_.padLeftButton();
}

void RemoteInputController::padRight() {
    AppLog::logger().debug("mouse pad: right button");
    pointer_.padRightButton();
}

void RemoteInputController::padUp() {
    AppLog::logger().debug("mouse pad: upper middle button");
    pointer_.padUpperMiddleButton();
}

void RemoteInputController::padDown() {
    AppLog::logger().debug("mouse pad: lower middle button");
    pointer_.padLowerMiddleButton();
}

// The tracker decides whether the drag counts; the position properties are announced only when it
// returns true.
void RemoteInputController::dragMousePad(double dx, double dy) {
    if (pointer_.dragMousePad(dx, dy)) {
        emit mousePadMoved();
    }
}

void RemoteInputController::sendAndroidBack() {
    android_.sendBack();
}

void RemoteInputController::sendAndroidHome() {
    android_.sendHome();
}

void RemoteInputController::sendAndroidRecents() {
    android_.sendRecents();
}

void RemoteInputController::confirmLockScreenKeys() {
    AppLog::logger().debug("remote keys: lock screen combination");
    sendCombination(lockScreenKeys());
}

void RemoteInputController::ctrlAltDel() {
    AppLog::logger().debug("remote keys: ctrl+alt+delete");
    sendCombination(ctrlAltDelKeys());
}

// The keys go out in array order. The sink is tested first because calling an empty std::function
// throws.
void RemoteInputController::sendCombination(const std::array<Json, 2>& keys) {
    if (sinks_.sendKey) {
        for (const Json& key : keys) {
            sinks_.sendKey(key);
        }
    }
}

// Sticky modifiers and held keys live in different helpers, so both are cleared. Observer mode,
// scale and the video box stay as they are. The pad signal is sent even if the pad had not moved.
void RemoteInputController::reset() {
    pointer_.resetMousePad();
    specialKeys_.clear();
    keys_.forgetHeldKeys();
    emit mousePadMoved();
}

void RemoteInputController::handleKey(const KeyInput& event) {
    keys_.handle(event);
}

// RemoteKeyCapture calls this when it loses the focus, because the releases of keys still down
// then go to another item.
void RemoteInputController::forgetHeldKeys() {
    keys_.forgetHeldKeys();
}

}  // namespace app
