// Which program the host runs as its shell, decided from the platform and the environment.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <string_view>

namespace app {

// platform: this device's platform name ("linux", "macos", "windows", "android", ...);
// shellVariable: the value of SHELL, absent when it is not set.
QString chooseShell(std::string_view platform, const std::optional<QString>& shellVariable);

// The terminal type the shell's programs are told: the controlling side draws with an
// xterm-like terminal (libvterm).
inline constexpr const char* kShellTerminalType = "xterm-256color";

// The shell's environment from the app's own ("NAME=value" entries): the same, but TERM names
// the terminal that draws the shell's output, whatever terminal (if any) the app was started
// from.
QList<QByteArray> shellEnvironment(const QList<QByteArray>& appEnvironment);

}  // namespace app
