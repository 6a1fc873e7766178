/*
 * Splits a package version text at its first "+" and formats a version as one line.
 */
#include "app/pages/version/VersionInfo.h"

namespace app {

AppVersion appVersionFrom(const QString& packageVersion) {
    AppVersion version;
    const QString trimmed = packageVersion.trimmed();
    if (trimmed.isEmpty()) {
        return version;
    }
    const qsizetype plus = trimmed.indexOf(QLatin1Char('+'));
    version.versionName = plus < 0 ? trimmed : trimmed.left(plus);
    // For "2.0.1+" the plus is at 5 and the size is 6, so the build number stays "Unknown".
    if (plus >= 0 && plus + 1 < trimmed.size()) {
        version.buildNumber = trimmed.mid(plus + 1);
    }
    return version;
}

QString versionLine(const AppVersion& version) {
    return QStringLiteral("Version:%1(%2)").arg(version.versionName, version.buildNumber);
}

}  // namespace app
