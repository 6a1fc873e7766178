// Steps through the program's screens that several whole-program tests share.
#pragma once

#include <QString>

namespace e2e {

class AppInstance;
class DevServerProcess;

// Points of the 1280 × 740 main window (window coordinates).
namespace points {
inline constexpr int kThisDeviceTabX = 44, kThisDeviceTabY = 140;  // "本机" in the rail
inline constexpr int kMineTabX = 44, kMineTabY = 310;              // "我的" in the rail
inline constexpr int kMineHeaderX = 603, kMineHeaderY = 96;        // "未登录（点击登录）"
inline constexpr int kPhoneX = 603, kPhoneY = 437;                 // the login page's phone field
inline constexpr int kDeviceIdX = 683, kDeviceIdY = 91;   // the connect tab's device ID field
inline constexpr int kPasswordX = 683, kPasswordY = 153;  // the connect tab's password field
inline constexpr int kConnectX = 683, kConnectY = 251;    // "立即连接"
inline constexpr int kRenewX = 1175, kRenewY = 276;       // the this-device "new password"
}  // namespace points

// From the home page: 我的 → the signed-out header → the login page → phone, password and the
// captcha the server shows → signed in and back on the home page. Returns whether the app printed
// the second "route replace all with /home".
bool signInThroughLoginPage(AppInstance& app, DevServerProcess& server, const QString& phone,
                            const QString& password);

}  // namespace e2e
