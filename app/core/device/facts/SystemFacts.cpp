/*
 * Collects the raw facts about the running machine from Qt, the environment, the os-release files
 * and Android's Build class. Preprocessor conditions choose the platform's own sources; fields of
 * other platforms keep their empty defaults.
 */
#include "app/core/device/facts/SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include "app/core/device/facts/OsRelease.h"

#ifdef Q_OS_ANDROID
#include <QJniObject>
#endif

namespace app {

namespace {

#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
// The os-release data: /etc/os-release, or the vendor's copy when the system has none.
std::optional<QString> readOsReleaseName() {
    // The first file that opens decides: if it has no NAME, the second is not tried.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return osReleaseValue(QString::fromUtf8(file.readAll()), QStringLiteral("NAME"));
        }
    }
    return std::nullopt;
}
#endif

#ifdef Q_OS_ANDROID
// The signature is fixed to String, so name must be a static String field of Build.
QString buildProperty(const char* name) {
    return QJniObject::getStaticObjectField("android/os/Build", name, "Ljava/lang/String;")
        .toString();
}
#endif

}  // namespace

SystemFacts readSystemFacts() {
    SystemFacts facts;
    facts.productType = QSysInfo::productType();
    facts.kernelType = QSysInfo::kernelType();
    facts.kernelVersion = QSysInfo::kernelVersion();
    facts.prettyProductName = QSysInfo::prettyProductName();
    facts.machineHostName = QSysInfo::machineHostName();
    facts.homeFolder = QDir::homePath();
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // Android is excluded because Qt defines Q_OS_LINUX there as well.
    facts.osReleaseName = readOsReleaseName();
#endif
#ifdef Q_OS_WIN
    // An unset variable gives an empty string, which readDeviceInfo turns into an absent name.
    facts.computerName = qEnvironmentVariable("COMPUTERNAME");
    facts.userName = qEnvironmentVariable("USERNAME");
#endif
#ifdef Q_OS_ANDROID
    facts.buildDevice = buildProperty("DEVICE");
    facts.buildHost = buildProperty("HOST");
#endif
    return facts;
}

}  // namespace app
