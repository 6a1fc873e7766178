/*
 * Checks how a package version is cut at the plus sign into name and build number, and how the two
 * are joined again for display.
 */
#include <gtest/gtest.h>

#include "app/pages/version/VersionInfo.h"

TEST(VersionInfo, PackageVersionSplitsIntoNameAndBuildNumber) {
    struct Case {
        const char* packageVersion;
        const char* name;
        const char* build;
    };
    // A part that is missing or empty becomes "Unknown", and outer spaces are dropped: " 3.1+7 "
    // gives "3.1" and "7".
    for (const Case& c : std::vector<Case>{{"2.0.1+201", "2.0.1", "201"},
                                           {"2.0.1", "2.0.1", "Unknown"},
                                           {"2.0.1+", "2.0.1", "Unknown"},
                                           {"", "Unknown", "Unknown"},
                                           {" 3.1+7 ", "3.1", "7"}}) {
        SCOPED_TRACE(c.packageVersion);
        const app::AppVersion version = app::appVersionFrom(QString::fromUtf8(c.packageVersion));
        EXPECT_EQ(version.versionName, c.name);
        EXPECT_EQ(version.buildNumber, c.build);
    }
    EXPECT_EQ(app::versionLine(app::appVersionFrom("2.0.1+201")), "Version:2.0.1(201)");
}
