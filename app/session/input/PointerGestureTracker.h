// Turns the pointer activity on the remote video view and on the on-screen mouse pad into mouse
// commands for the host.
//
// The view reports raw events (press, move, hover, release, wheel, and its long-press timer); the
// tracker recognises the gestures the host needs as separate commands (right click, double click,
// long press) and converts positions into host screen units. Commands go out through the sink
// as soon as they are known; nothing is queued or coalesced.
//
// The press and release masks stand for the primary button, so only the left button sends them
// (its release followed by the pointer's place, which tells the host that no gesture name is
// coming); the right button sends its place when pressed and a right click when released as a
// click; other buttons only move the pointer.
#pragma once

#include <QPointF>
#include <Qt>
#include <functional>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

class PointerGestureTracker {
public:
    using Sink = std::function<void(const Json&)>;
    // Monotonic time in milliseconds; injected so that tests can set the time between clicks.
    using Clock = std::function<qint64()>;

    struct Settings {
        // Longest time between the presses of two clicks that still make a double click.
        int doubleClickIntervalMs = 400;
        // How far (logical pixels) a press may travel and still count as a click, and how far
        // apart the two clicks of a double click may be.
        double clickSlop = 10.0;
    };

    static constexpr QPointF kMousePadStart{200.0, 200.0};

    static Clock steadyClock();

    PointerGestureTracker(Sink sink, Clock clock, Settings settings);

    // While on, nothing is sent; gestures and the pad position are still followed.
    void setObserverMode(bool on) { observerMode_ = on; }
    bool observerMode() const { return observerMode_; }
    // Displayed size of the host's screen over its real size.
    void setVideoScale(double scale) { videoScale_ = scale; }
    double videoScale() const { return videoScale_; }
    // On a touch device with the on-screen keyboard row shown, touches on the video are meant
    // for the keyboard: the video view's handlers then send nothing (hover and the pad still do).
    void setKeyboardRowBlocksPointer(bool on) { keyboardRowBlocksPointer_ = on; }
    bool keyboardRowBlocksPointer() const { return keyboardRowBlocksPointer_; }
    // Top-left corner of the video box in the coordinates the pad is placed in (the page).
    void setVideoBoxOrigin(QPointF origin) { videoBoxOrigin_ = origin; }
    QPointF videoBoxOrigin() const { return videoBoxOrigin_; }

    // The video view; positions are in the view's logical pixels from its top-left corner.
    void press(Qt::MouseButton button, QPointF local);
    void move(QPointF local);   // a button is held
    void hover(QPointF local);  // no button is held
    void release(Qt::MouseButton button, QPointF local);
    // Qt's angleDelta: 120 per notch, y > 0 when the wheel turns away from the user (scroll up),
    // x > 0 to scroll left. The host's input library reads the amounts in that same convention,
    // so they are passed on as they come, whatever the video scale.
    void wheel(double angleDeltaX, double angleDeltaY);
    // The view's long-press timer ran out while the primary button stayed down.
    void longPressElapsed();

    // The on-screen mouse pad.
    void padLeftButton();
    void padRightButton();
    void padUpperMiddleButton();
    void padLowerMiddleButton();
    // Moves the pad by one drag step and puts the host pointer where the pad's top-left corner
    // is inside the video box. False when the step is not a finite number (the pad stays).
    bool dragMousePad(double dx, double dy);
    QPointF mousePadPosition() const { return mousePad_; }
    void resetMousePad() { mousePad_ = kMousePadStart; }

private:
    struct HeldButton {
        Qt::MouseButton button;
        QPointF origin;
        qint64 pressedAt;
        bool travelled = false;       // moved further than a click may
        bool otherButtons = false;    // another button went down meanwhile
        bool longPressFired = false;  // the long press already sent its right click
    };
    struct Click {
        QPointF origin;
        qint64 pressedAt;
    };

    void finishGesture(const HeldButton& held, QPointF releasedAt);
    bool isDoubleClick(const HeldButton& second) const;
    // Commands from the video view's handlers, hover and the pad excepted.
    void sendFromVideoView(const Json& command);
    void sendUnlessObserving(const Json& command);

    Sink sink_;
    Clock clock_;
    Settings settings_;
    bool observerMode_ = false;
    bool keyboardRowBlocksPointer_ = false;
    double videoScale_ = 1.0;
    QPointF videoBoxOrigin_;
    QPointF mousePad_ = kMousePadStart;
    std::optional<HeldButton> held_;
    std::optional<Click> lastClick_;  // a primary click that a second one may make a double
};

}  // namespace app
