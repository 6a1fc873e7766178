// What the control panel page uses to work the host's pointer and keyboard: the remote video
// view's pointer events, the on-screen mouse pad, the special-keys row, the Android navigation
// entries and the two confirmed key combinations all end here and leave as mouse and key commands
// through the sinks given by the session. Observer mode, the video's scale and the keyboard row
// are the control panel model's: the handlers follow the model's values as they change.
#pragma once

#include <qqmlintegration.h>
#include <QObject>
#include <QPointF>
#include <array>
#include <functional>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/input/AndroidNavigationSender.h"
#include "app/session/input/KeyEventTranslator.h"
#include "app/session/input/PointerGestureTracker.h"
#include "app/session/input/SpecialKeysController.h"

namespace app {

class ControlPanelModel;

// A phone or tablet: touches rather than a mouse, and an on-screen keyboard row.
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
inline constexpr bool kTouchPlatform = true;
#else
inline constexpr bool kTouchPlatform = false;
#endif

// Where the commands go: the data of the "mouseInput" and "keyInput" commands of the control
// channel.
struct RemoteInputSinks {
    std::function<void(const Json&)> sendMouse;
    std::function<void(const Json&)> sendKey;
};

// Time sources and the platform, replaceable in tests. Empty members take the app's defaults: a
// steady clock, a QTimer, the platform's double-click interval and drag distance, and whether
// this is a touch device.
struct RemoteInputTiming {
    PointerGestureTracker::Clock clock;
    AndroidNavigationSender::Scheduler scheduler;
    std::optional<PointerGestureTracker::Settings> gestures;
    std::optional<bool> touchDevice;
};

class RemoteInputController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    // The pad's top-left corner in the page; (200, 200) when the page opens.
    Q_PROPERTY(double mousePadLeft READ mousePadLeft NOTIFY mousePadMoved)
    Q_PROPERTY(double mousePadTop READ mousePadTop NOTIFY mousePadMoved)
    // The video box's top-left corner in the page, for placing the host pointer under the pad.
    Q_PROPERTY(double videoBoxX READ videoBoxX WRITE setVideoBoxX NOTIFY videoBoxChanged)
    Q_PROPERTY(double videoBoxY READ videoBoxY WRITE setVideoBoxY NOTIFY videoBoxChanged)
    Q_PROPERTY(app::SpecialKeysController* specialKeys READ specialKeys CONSTANT)
public:
    // The panel must outlive this controller.
    RemoteInputController(const ControlPanelModel& panel, RemoteInputSinks sinks,
                          RemoteInputTiming timing = {}, QObject* parent = nullptr);

    // Nothing is sent while on (the pad still follows a drag); the combinations are the exception.
    bool observerMode() const { return pointer_.observerMode(); }
    // Displayed size of the host's screen over its real size.
    double videoScale() const { return pointer_.videoScale(); }
    // True on a touch device while the keyboard row is shown: the video view then sends nothing.
    bool keyboardRowBlocksPointer() const { return pointer_.keyboardRowBlocksPointer(); }
    double mousePadLeft() const { return pointer_.mousePadPosition().x(); }
    double mousePadTop() const { return pointer_.mousePadPosition().y(); }
    double videoBoxX() const { return pointer_.videoBoxOrigin().x(); }
    void setVideoBoxX(double x);
    double videoBoxY() const { return pointer_.videoBoxOrigin().y(); }
    void setVideoBoxY(double y);
    SpecialKeysController* specialKeys() { return &specialKeys_; }

    // The remote video view; positions in the view's logical pixels, button a Qt.MouseButton.
    Q_INVOKABLE void pointerPressed(double x, double y, int button);
    Q_INVOKABLE void pointerMoved(double x, double y);
    Q_INVOKABLE void pointerHovered(double x, double y);
    Q_INVOKABLE void pointerReleased(double x, double y, int button);
    // A WheelEvent's angleDelta.
    Q_INVOKABLE void wheel(double dx, double dy);
    Q_INVOKABLE void longPress();

    // The mouse pad.
    Q_INVOKABLE void padLeft();
    Q_INVOKABLE void padRight();
    Q_INVOKABLE void padUp();
    Q_INVOKABLE void padDown();
    Q_INVOKABLE void dragMousePad(double dx, double dy);

    // Navigation entries of the menu for an Android host.
    Q_INVOKABLE void sendAndroidBack();
    Q_INVOKABLE void sendAndroidHome();
    Q_INVOKABLE void sendAndroidRecents();

    // The confirmed combinations; sent in observer mode too. The caller adds the system command
    // that locks a Windows host.
    Q_INVOKABLE void confirmLockScreenKeys();
    Q_INVOKABLE void ctrlAltDel();

    // The page opens anew: pad back at its start, sticky keys off, nothing held.
    Q_INVOKABLE void reset();

    // Key events from RemoteKeyCapture.
    void handleKey(const KeyInput& event);
    void forgetHeldKeys();

signals:
    void mousePadMoved();
    void videoBoxChanged();

private:
    void followObserverMode();
    void followVideoScale();
    void followKeyboardRow();
    // The key objects of a confirmed combination, in order; observer mode does not hold them back.
    void sendCombination(const std::array<Json, 2>& keys);

    const ControlPanelModel& panel_;
    RemoteInputSinks sinks_;
    bool touchDevice_;
    PointerGestureTracker pointer_;
    AndroidNavigationSender android_;
    SpecialKeysController specialKeys_;
    KeyEventTranslator keys_;
};

}  // namespace app
