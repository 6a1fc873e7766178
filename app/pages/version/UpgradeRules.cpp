/*
 * Decides when the upgrade check is due and what its answer means. The stored check time is
 * written and parsed in the same ISO format, so the two functions must change together.
 * readVersionAnswer only extracts the fields; whether they amount to an upgrade is left to
 * isNewerBuild.
 */
#include "app/pages/version/UpgradeRules.h"

#include <QSysInfo>

#include "app/core/json/JsonFields.h"

namespace app {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

// A number too large for 64 bits fails as well. The first and last characters are tested because
// toULongLong itself accepts "+201" and " 201 ".
bool wholeNumber(const QString& text, qulonglong* value) {
    bool ok = false;
    *value = text.toULongLong(&ok);
    // Only plain digits: no sign, no blanks.
    return ok && !text.isEmpty() && text.front().isDigit() && text.back().isDigit();
}

}  // namespace

QString upgradeCheckTimeText(const QDateTime& time) {
    return time.toString(Qt::ISODateWithMs);
}

bool upgradeCheckDue(const QString& lastCheck, const QDateTime& now) {
    const QDateTime last = QDateTime::fromString(lastCheck, Qt::ISODateWithMs);
    if (!last.isValid()) {
        return true;
    }
    // Integer division drops part days: after 23 h 59 min, 86340000 / 86400000 is 0 and no check
    // is due; after 24 h it is 1.
    return (now.toMSecsSinceEpoch() - last.toMSecsSinceEpoch()) / kDayMs >= 1;
}

// Windows is named by hand because kernelType() would give "winnt" there.
QString operatingSystemName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

std::optional<VersionAnswer> readVersionAnswer(const Json& envelope) {
    const auto data = envelope.find("data");
    if (data == envelope.end() || !data->is_object()) {
        return std::nullopt;
    }
    const auto record = data->find("upgradeVersion");
    if (record == data->end() || !record->is_object()) {
        return std::nullopt;
    }
    const auto text = [&record](const char* key) {
        return textField(*record, key).value_or(QString());
    };
    VersionAnswer answer;
    answer.latest.appName = text("appName");
    answer.latest.packageName = text("appName");
    answer.latest.versionName = text("versionName");
    answer.latest.buildNumber = text("versionCode");
    // Cleared explicitly because a new AppVersion starts with "Unknown" here; installerStore is
    // not touched and keeps that default.
    answer.latest.buildSignature.clear();
    answer.offer.title = text("title");
    answer.offer.contents = QStringList{text("content")};
    answer.offer.downloadUrl = textField(*record, "downloadUrl");
    return answer;
}

// Compared as numbers, 201 is newer than 99, though as text "99" sorts higher. A build of
// "Unknown" on either side means no upgrade.
bool isNewerBuild(const QString& offered, const QString& running) {
    qulonglong offeredNumber = 0;
    qulonglong runningNumber = 0;
    return wholeNumber(offered, &offeredNumber) && wholeNumber(running, &runningNumber) &&
           offeredNumber > runningNumber;
}

QString currentVersionText(const AppVersion& current) {
    return QStringLiteral("版本信息：%1(%2)").arg(current.versionName, current.buildNumber);
}

QString latestVersionText(const AppVersion& current, const AppVersion& latest) {
    if (latest.buildNumber == current.buildNumber) {
        return QStringLiteral("已经是最新版本");
    }
    return QStringLiteral("最新版本:%1(%2)").arg(latest.versionName, latest.buildNumber);
}

}  // namespace app
