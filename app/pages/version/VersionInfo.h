// A version of the app: the running one as the package information gives it, or the one the
// server offers. A field not read yet is "Unknown".
#pragma once

#include <QString>

namespace app {

struct AppVersion {
    QString appName = QStringLiteral("Unknown");
    QString packageName = QStringLiteral("Unknown");
    QString versionName = QStringLiteral("Unknown");
    QString buildNumber = QStringLiteral("Unknown");
    QString buildSignature = QStringLiteral("Unknown");
    QString installerStore = QStringLiteral("Unknown");
    bool operator==(const AppVersion&) const = default;
};

// "2.0.1+201" → {"2.0.1", "201"}; without "+" the build number is "Unknown"; an empty text is
// "Unknown" for both.
AppVersion appVersionFrom(const QString& packageVersion);

// "Version:" + version name + "(" + build number + ")"
QString versionLine(const AppVersion& version);

}  // namespace app
