// The rules of the daily upgrade check: when it is due, what the server's answer offers, and what
// the version page says.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/core/json/Json.h"
#include "app/pages/version/VersionInfo.h"

namespace app {

// What the upgrade prompt shows.
struct UpgradeOffer {
    QString title;
    QStringList contents;
    std::optional<QString> downloadUrl;
    bool forced = false;
    bool operator==(const UpgradeOffer&) const = default;
};

// The form in which a check's time is stored (and read back by upgradeCheckDue).
QString upgradeCheckTimeText(const QDateTime& time);

// Due when at least one whole day has passed since the stored time; a text that does not read
// as a time counts as a check long ago.
bool upgradeCheckDue(const QString& lastCheck, const QDateTime& now);

// The operating system's name as the check sends it ("linux", "windows").
QString operatingSystemName();

// What an answer offers: the newest version (app and package name from "appName", "versionName",
// "versionCode", empty texts when absent, no signature) and the prompt's offer. Nothing when the
// answer has no "data" → "upgradeVersion".
struct VersionAnswer {
    AppVersion latest;
    UpgradeOffer offer;
};
std::optional<VersionAnswer> readVersionAnswer(const Json& envelope);

// An offer is an upgrade only when both build numbers are whole numbers and the offered one is
// greater: the same or an older build is never offered.
bool isNewerBuild(const QString& offered, const QString& running);

// "版本信息：" + name + "(" + build + ")".
QString currentVersionText(const AppVersion& current);
// "已经是最新版本" when the build numbers are the same text, else "最新版本:" + name + "(" + build
// + ")".
QString latestVersionText(const AppVersion& current, const AppVersion& latest);

}  // namespace app
