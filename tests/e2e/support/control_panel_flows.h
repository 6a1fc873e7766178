// Steps on the control panel page of a connected controller (its window is 1280 × 740): the
// function menu's rails, the video sheets and the menu button, by their window points.
#pragma once

#include <QString>

namespace e2e {

class AppInstance;
class SessionPair;

namespace control_panel {

// Main rail entries on the controlling side, and the sub entries of 远程桌面 on a desktop.
enum MainEntry {
    kRemoteDesktop = 1,
    kRemoteCamera = 2,
    // With a Linux or Windows host, a second after its device record:
    kLockScreen = 6,
    kReboot = 7,
};
enum DesktopSubEntry {
    kObserverMode = 0,
    kTouchMode = 1,
    kRemoteSound = 2,
    kFps = 4,
    kResolution = 5,
    kStopVideo = 6
};

// The "确定" of the confirmation dialog, and where the mouse pad starts (its left button).
inline constexpr int kConfirmOkX = 679, kConfirmOkY = 421;
inline constexpr int kMousePadX = 200, kMousePadY = 200;
inline constexpr int kMenuButtonX = 40, kMenuButtonY = 84;
inline constexpr int kMainRailX = 42, kFirstEntryY = 149, kEntryStep = 60;
// The hang-up button under the main rail (the rail's list is 480 high from y 116).
inline constexpr int kRailHangupX = 42, kRailHangupY = 624;

// Clicks a main entry until the controller logs the text.
bool chooseMainEntry(AppInstance& controller, int entry, const QString& logged);
bool chooseSubEntry(AppInstance& controller, int entry, const QString& logged);
// The menu button, until the rails are shown or hidden as asked.
bool showMenu(AppInstance& controller, bool shown);

// 远程桌面: the host shares its screen and the controller receives the video track.
bool requestRemoteScreen(SessionPair& pair);
// The controller leaves observer mode (the host is asked for the input permission).
bool enterControlMode(SessionPair& pair);
// Asks the host for another capture size ("1280x720", "1920x1080") and frame rate ("30", "60"),
// through the two sheets of 远程桌面.
bool setRemoteVideo(SessionPair& pair, const QString& size, const QString& fps);

}  // namespace control_panel
}  // namespace e2e
