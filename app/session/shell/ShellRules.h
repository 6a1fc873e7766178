// Which program the host runs as its shell, decided from the platform and the environment.
#pragma once

#include <QString>
#include <optional>
#include <string_view>

namespace app {

// platform: this device's platform name ("linux", "macos", "windows", "android", ...);
// shellVariable: the value of SHELL, absent when it is not set.
QString chooseShell(std::string_view platform, const std::optional<QString>& shellVariable);

}  // namespace app
