// The permission flags' rules: defaults, what a toggle makes of each kind of value, what counts
// as on, and which rows each kind of platform shows.
#include <gtest/gtest.h>

#include <QVariantMap>

#include "app/core/device/permissions/DevicePermissions.h"

namespace {

using app::Json;

// The order is part of the check: it is the order of the rows on screen, and the service key must
// stay first because the mobile test drops the first element.
const std::vector<std::string> kAllKeys = {"serviceIsOpen",     "allowCamera", "allowScreen",
                                           "allowFileExplorer", "allowShell",  "allowAudio",
                                           "allowMouseKeyboard"};

TEST(DevicePermissionDefaults, ServiceCameraAndScreenOnTheRestAbsent) {
    const Json defaults = app::defaultDevicePermission();
    // The text comparison fixes the key order of the defaults too, which has allowScreen before
    // allowCamera, unlike the row order above.
    EXPECT_EQ(defaults.dump(), R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true})");
    // Names all seven keys, so the four that the defaults leave out are shown to count as off.
    const std::map<std::string, bool> expected = {
        {"serviceIsOpen", true},      {"allowCamera", true}, {"allowScreen", true},
        {"allowFileExplorer", false}, {"allowShell", false}, {"allowAudio", false},
        {"allowMouseKeyboard", false}};
    for (const auto& [key, on] : expected) {
        EXPECT_EQ(app::permissionOn(defaults, key), on) << key;
    }
}

// The two map fields hold JSON text, parsed when the test runs. The whole result is compared, so a
// toggle that touched another key would fail.
struct ToggleCase {
    const char* name;
    const char* before;
    std::string key;
    const char* after;
};

class ToggledPermission : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ToggledPermission, Table) {
    const ToggleCase& c = GetParam();
    EXPECT_EQ(app::toggledPermission(Json::parse(c.before), c.key), Json::parse(c.after));
}

// Only the boolean true is switched off. Everything else under a known key becomes true, even the
// text "false", 0 and null, because those already count as off. An unknown key, including
// "AllowShell" with a capital A, adds nothing. A value that is no map is replaced by an empty one
// before the toggle, so [true] ends as a map with the one new key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToggledPermission,
    ::testing::Values(ToggleCase{"AbsentTurnsOn", R"({"allowCamera":true})", "allowShell",
                                 R"({"allowCamera":true,"allowShell":true})"},
                      ToggleCase{"TrueTurnsOff", R"({"allowCamera":true,"allowScreen":true})",
                                 "allowCamera", R"({"allowCamera":false,"allowScreen":true})"},
                      ToggleCase{"FalseTurnsOn", R"({"allowAudio":false})", "allowAudio",
                                 R"({"allowAudio":true})"},
                      ToggleCase{"TextTurnsOn", R"({"allowAudio":"false"})", "allowAudio",
                                 R"({"allowAudio":true})"},
                      ToggleCase{"NumberTurnsOn", R"({"allowMouseKeyboard":0})",
                                 "allowMouseKeyboard", R"({"allowMouseKeyboard":true})"},
                      ToggleCase{"NullTurnsOn", R"({"serviceIsOpen":null})", "serviceIsOpen",
                                 R"({"serviceIsOpen":true})"},
                      ToggleCase{"UnknownKeyIgnored", R"({"allowCamera":true})", "allowEverything",
                                 R"({"allowCamera":true})"},
                      ToggleCase{"KeysAreCaseSensitive", R"({})", "AllowShell", R"({})"},
                      ToggleCase{"NotAMapCountsAsEmpty", R"([true])", "allowFileExplorer",
                                 R"({"allowFileExplorer":true})"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OnCase {
    const char* name;
    const char* map;
    bool on;
};

class PermissionOn : public ::testing::TestWithParam<OnCase> {};

TEST_P(PermissionOn, OnlyTheBooleanTrueIsOn) {
    EXPECT_EQ(app::permissionOn(Json::parse(GetParam().map), "allowShell"), GetParam().on);
}

// The text "true" and the number 1 are off, as is a list that merely contains the key's name. This
// matches the toggle rule: whatever is shown as off is turned on by the next toggle.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionOn,
                         ::testing::Values(OnCase{"True", R"({"allowShell":true})", true},
                                           OnCase{"False", R"({"allowShell":false})", false},
                                           OnCase{"Absent", R"({"allowCamera":true})", false},
                                           OnCase{"TextTrue", R"({"allowShell":"true"})", false},
                                           OnCase{"One", R"({"allowShell":1})", false},
                                           OnCase{"NotAMap", R"(["allowShell"])", false}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> keysOf(const std::vector<app::PermissionRow>& rows) {
    std::vector<std::string> keys;
    for (const auto& row : rows) {
        keys.push_back(row.key);
    }
    return keys;
}

// Keys and labels are compared in order, so moving a row or rewording a label means changing this
// test as well.
TEST(VisiblePermissionRows, DesktopShowsAllSevenInOrderWithTheirLabels) {
    const auto rows = app::visiblePermissionRows(true);
    EXPECT_EQ(keysOf(rows), kAllKeys);
    QStringList labels;
    for (const auto& row : rows) {
        labels << row.label;
    }
    EXPECT_EQ(labels, QStringList({"自动启动服务（桌面环境）", "允许查看摄像头", "允许查看桌面",
                                   "允许文件管理", "允许远程命令行终端", "允许获取本地麦克风",
                                   "允许远程控制"}));
}

TEST(VisiblePermissionRows, MobileLeavesOutOnlyTheServiceRow) {
    // Skips the first key, serviceIsOpen, and leaves the other six in the same order.
    std::vector<std::string> expected(kAllKeys.begin() + 1, kAllKeys.end());
    EXPECT_EQ(keysOf(app::visiblePermissionRows(false)), expected);
}

// Looks at a build constant, so it holds only where the tests are built for a desktop platform.
TEST(VisiblePermissionRows, ThisLinuxBuildIsADesktop) {
    EXPECT_TRUE(app::kDesktopPlatform);
}

TEST(PermissionRowsForView, CarryKeyLabelAndFlag) {
    // Passing false asks for the mobile rows. Without the service row, camera is at index 0 and
    // shell at index 3, after screen and file explorer.
    const QVariantList rows = app::permissionRowsForView(
        Json::parse(R"({"allowShell":true,"allowCamera":"yes"})"), false);
    // Stops the test before the fixed indexes below could run past the end of the list.
    ASSERT_EQ(rows.size(), 6);
    const QVariantMap camera = rows[0].toMap();
    EXPECT_EQ(camera.value("key").toString(), "allowCamera");
    EXPECT_EQ(camera.value("label").toString(), "允许查看摄像头");
    // The stored "yes" is a text, so the row reports off, by the same rule as permissionOn().
    EXPECT_EQ(camera.value("on"), QVariant(false));
    const QVariantMap shell = rows[3].toMap();
    EXPECT_EQ(shell.value("key").toString(), "allowShell");
    EXPECT_EQ(shell.value("on"), QVariant(true));
}

}  // namespace
