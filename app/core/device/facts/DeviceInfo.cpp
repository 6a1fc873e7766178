/*
 * Derives the device information from SystemFacts alone, without asking the system itself.
 * readDeviceInfo first settles the platform name and then uses it to choose which facts become
 * name and hostName. Platforms without a branch there, such as macOS, leave both absent, and
 * entries() then gives an empty map.
 */
#include "app/core/device/facts/DeviceInfo.h"

namespace app {

namespace {

// Trimming only decides whether there is text; " pc " is returned with its spaces.
std::optional<std::string> textOrAbsent(const QString& value) {
    if (value.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value.toStdString();
}

}  // namespace

Json DeviceInfo::entries() const {
    Json map = Json::object();
    if (name) {
        map["name"] = *name;
    }
    if (hostName) {
        map["hostName"] = *hostName;
    }
    return map;
}

// The product is tested before the kernel because Android also runs on a Linux kernel and would
// otherwise be named "linux". Product "debian" with kernel "linux" gives "linux".
std::string platformName(const SystemFacts& facts) {
    const QString product = facts.productType.toLower();
    if (product == QLatin1String("windows")) {
        return "windows";
    }
    if (product == QLatin1String("macos") || product == QLatin1String("osx")) {
        return "macos";
    }
    if (product == QLatin1String("ios")) {
        return "ios";
    }
    if (product == QLatin1String("android")) {
        return "android";
    }
    // Every Linux distribution reports its own product name; the system is "linux".
    if (facts.kernelType.toLower() == QLatin1String("linux")) {
        return "linux";
    }
    return product.toStdString();
}

std::string systemVersionText(const SystemFacts& facts) {
    const QString pretty = facts.prettyProductName.trimmed();
    if (!pretty.isEmpty() && pretty.compare(QLatin1String("unknown"), Qt::CaseInsensitive) != 0) {
        return pretty.toStdString();
    }
    // Kernel type "linux" and version "6.1.0" give "linux 6.1.0"; trimming drops the space left
    // when one of them is empty.
    return QStringLiteral("%1 %2")
        .arg(facts.kernelType, facts.kernelVersion)
        .trimmed()
        .toStdString();
}

DeviceInfo readDeviceInfo(const SystemFacts& facts) {
    DeviceInfo info;
    info.platform = platformName(facts);
    info.systemVersion = systemVersionText(facts);
    info.machineHostName = facts.machineHostName.toStdString();
    info.homeFolder = facts.homeFolder.toStdString();
    if (info.platform == "android") {
        info.name = textOrAbsent(facts.buildDevice);
        info.hostName = textOrAbsent(facts.buildHost);
    } else if (info.platform == "linux") {
        // A missing NAME and a blank one both end as "Linux", so on Linux the two names are never
        // absent.
        const std::string distribution =
            textOrAbsent(facts.osReleaseName.value_or(QString())).value_or("Linux");
        info.name = distribution;
        info.hostName = distribution;
    } else if (info.platform == "windows") {
        info.name = textOrAbsent(facts.computerName);
        info.hostName = textOrAbsent(facts.userName);
    }
    return info;
}

}  // namespace app
