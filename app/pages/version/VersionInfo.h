// The running app's version as the package information gives it.
#pragma once

#include <QString>

namespace app {

struct AppVersion {
    QString versionName = QStringLiteral("Unknown");
    QString buildNumber = QStringLiteral("Unknown");
};

// "2.0.1+201" → {"2.0.1", "201"}; without "+" the build number is "Unknown"; an empty text is
// "Unknown" for both.
AppVersion appVersionFrom(const QString& packageVersion);

// "Version:" + version name + "(" + build number + ")"
QString versionLine(const AppVersion& version);

}  // namespace app
