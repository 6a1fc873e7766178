/*
 * Checks how raw system facts turn into the platform, the version text and the device's names.
 * Most tests use facts built by hand, so Windows, Android and Apple results can be checked on a
 * Linux machine. The builders start from factsOf(), add what is special to their platform and pair
 * the facts with the expected values, which one parameterised test compares with readDeviceInfo().
 * The last test reads the real machine and therefore has to run on Linux.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSysInfo>

#include "app/core/device/facts/DeviceInfo.h"

namespace {

using app::Json;
using app::SystemFacts;

// Computer, user, build and os-release values are left unset for the builders to fill in. The
// kernel version, host name and home folder are the same in all cases, so the tests can compare
// them with constants.
SystemFacts factsOf(const char* productType, const char* kernelType, const char* pretty) {
    SystemFacts facts;
    facts.productType = QString::fromLatin1(productType);
    facts.kernelType = QString::fromLatin1(kernelType);
    facts.kernelVersion = QStringLiteral("6.1.0");
    facts.prettyProductName = QString::fromLatin1(pretty);
    facts.machineHostName = QStringLiteral("box-17");
    facts.homeFolder = QStringLiteral("/home/tester");
    return facts;
}

struct DeviceInfoCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* label;
    SystemFacts facts;
    std::string platform;
    std::string systemVersion;
    // An empty object means that the platform offers neither name.
    Json entries;  // the "name"/"hostName" map
};

// One expected name is enough, since on Linux both map entries carry the same distribution name.
DeviceInfoCase linuxWith(const char* label, std::optional<QString> osReleaseName,
                         const char* expectedName) {
    SystemFacts facts = factsOf("debian", "linux", "Debian GNU/Linux 12 (bookworm)");
    facts.osReleaseName = std::move(osReleaseName);
    return {label, facts, "linux", "Debian GNU/Linux 12 (bookworm)",
            Json{{"name", expectedName}, {"hostName", expectedName}}};
}

// An empty computer or user name must be left out of the map, not stored as an empty text; the
// WindowsWithoutNames case expects an empty object.
DeviceInfoCase windowsWith(const char* label, const char* computer, const char* user, Json map) {
    SystemFacts facts = factsOf("windows", "winnt", "Windows 10 Version 22H2");
    facts.computerName = QString::fromLatin1(computer);
    facts.userName = QString::fromLatin1(user);
    return {label, facts, "windows", "Windows 10 Version 22H2", std::move(map)};
}

DeviceInfoCase androidCase() {
    // Android reports a Linux kernel as well, so the product type has to decide the platform here;
    // going by the kernel would give "linux".
    SystemFacts facts = factsOf("android", "linux", "Android 13");
    facts.buildDevice = QStringLiteral("generic_x86");
    facts.buildHost = QStringLiteral("abfarm-01");
    // The os-release name must not leak into an Android device's names.
    facts.osReleaseName = QStringLiteral("Should Not Appear");
    return {"Android", facts, "android", "Android 13",
            Json{{"name", "generic_x86"}, {"hostName", "abfarm-01"}}};
}

class ReadDeviceInfoTest : public testing::TestWithParam<DeviceInfoCase> {};

TEST_P(ReadDeviceInfoTest, BuildsThePlatformsNamesAndSystemValues) {
    const app::DeviceInfo info = app::readDeviceInfo(GetParam().facts);
    EXPECT_EQ(info.platform, GetParam().platform);
    EXPECT_EQ(info.systemVersion, GetParam().systemVersion);
    EXPECT_EQ(info.entries(), GetParam().entries);
    EXPECT_EQ(info.machineHostName, "box-17");
    EXPECT_EQ(info.homeFolder, "/home/tester");
}

// A missing os-release name and one of blanks only both fall back to "Linux". The product types
// "macos" and "osx" both give "macos", while one without special treatment, such as "freebsd", is
// passed on unchanged and has no names.
INSTANTIATE_TEST_SUITE_P(
    Platforms, ReadDeviceInfoTest,
    testing::Values(
        linuxWith("LinuxDistributionName", QStringLiteral("Debian GNU/Linux"), "Debian GNU/Linux"),
        linuxWith("LinuxWithoutOsRelease", std::nullopt, "Linux"),
        linuxWith("LinuxWithBlankName", QStringLiteral("  "), "Linux"),
        windowsWith("Windows", "DESKTOP-4711", "alice",
                    Json{{"name", "DESKTOP-4711"}, {"hostName", "alice"}}),
        windowsWith("WindowsWithoutNames", "", "", Json::object()), androidCase(),
        DeviceInfoCase{"MacOs", factsOf("macos", "darwin", "macOS Sonoma (14.0)"), "macos",
                       "macOS Sonoma (14.0)", Json::object()},
        DeviceInfoCase{"OlderMacOs", factsOf("osx", "darwin", "OS X El Capitan (10.11)"), "macos",
                       "OS X El Capitan (10.11)", Json::object()},
        DeviceInfoCase{"Ios", factsOf("ios", "darwin", "iOS 17.1"), "ios", "iOS 17.1",
                       Json::object()},
        DeviceInfoCase{"OtherSystem", factsOf("freebsd", "freebsd", "FreeBSD 14.0"), "freebsd",
                       "FreeBSD 14.0", Json::object()}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty or "unknown" product name is replaced by kernel type and version: "linux" and "6.1.0"
// give "linux 6.1.0". A known product name is returned alone, without the kernel.
TEST(SystemVersionTextTest, FallsBackToTheKernelWhenTheProductIsUnknown) {
    EXPECT_EQ(app::systemVersionText(factsOf("unknown", "linux", "unknown")), "linux 6.1.0");
    EXPECT_EQ(app::systemVersionText(factsOf("unknown", "linux", "")), "linux 6.1.0");
    EXPECT_EQ(app::systemVersionText(factsOf("debian", "linux", "Debian GNU/Linux 12")),
              "Debian GNU/Linux 12");
}

TEST(ThisMachineTest, IsDescribedAsLinuxWithItsOwnHostName) {
    const app::DeviceInfo info = app::readDeviceInfo(app::readSystemFacts());
    EXPECT_EQ(info.platform, "linux");
    // Host name and home folder are asked from Qt at run time, so the test does not depend on a
    // particular machine.
    EXPECT_EQ(info.machineHostName, QSysInfo::machineHostName().toStdString());
    EXPECT_EQ(info.homeFolder, QDir::homePath().toStdString());
    EXPECT_FALSE(info.systemVersion.empty());
    // Both names are optional, so this must stop the test before they are dereferenced below.
    ASSERT_TRUE(info.name && info.hostName);
    EXPECT_FALSE(info.name->empty());
    EXPECT_EQ(*info.name, *info.hostName);
}

}  // namespace
