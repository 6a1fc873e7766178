/*
 * Checks how a device list entry from the server becomes a row to show: its online and this-device
 * marks, ID text, name line, platform picture and last-connection text. Two helpers build entries
 * and their nested devices, which then go through app::deviceRowFor one at a time or through
 * app::deviceRows as a capped list. Each call gets a fixed "now", so the expected texts don't
 * depend on when the tests run.
 */
#include <gtest/gtest.h>

#include "app/pages/device/list/DeviceRowRules.h"

namespace {

const QDateTime kNow(QDate(2025, 6, 15), QTime(12, 0, 0), Qt::LocalTime);

using app::DeviceRow;
using app::ListedDevice;
using app::MyDeviceEntry;

// Leaves e.id and e.lastConnAt unset; a test that needs them assigns them afterwards. The password
// hash is the same for each entry, so a row can be checked for carrying it over unchanged.
MyDeviceEntry entry(std::optional<std::string> connId, std::optional<std::string> name,
                    std::optional<ListedDevice> device) {
    MyDeviceEntry e;
    e.connId = std::move(connId);
    e.name = std::move(name);
    e.device = std::move(device);
    e.cryptConnPwd = "$2a$10$hash";
    return e;
}

ListedDevice device(std::optional<std::int64_t> status, std::optional<std::string> name,
                    std::optional<std::string> platform) {
    ListedDevice d;
    d.status = status;
    d.name = std::move(name);
    d.platform = std::move(platform);
    return d;
}

TEST(DeviceRowRules, RowsFollowTheMarksAndTheNameLine) {
    struct Case {
        const char* what;
        MyDeviceEntry entry;
        bool online;
        bool thisDevice;
        QString idText;
        QString nameLine;
        QString icon;
    };
    // Only status 1 counts as online here; 0 and 2 are both offline. The name line joins the
    // entry's name, or the device's if that is empty, with the platform, so a missing device
    // leaves nothing after "的 ".
    const std::vector<Case> cases{
        {"online linux peer", entry("222", "Office", device(1, "Debian", "linux")), true, false,
         "222", "Office的 linux", "linux"},
        {"this device", entry("111", "Mine", device(0, "Debian", "windows")), false, true,
         "[本机]111", "Mine的 windows", "windows"},
        {"empty name takes the device's", entry("333", "", device(2, "Pixel", "android")), false,
         false, "333", "Pixel的 android", "android"},
        {"no device", entry("444", "Lost", std::nullopt), false, false, "444", "Lost的 ",
         "android"},
        {"capital Windows gets the android picture", entry("555", "X", device(1, "Y", "Windows")),
         true, false, "555", "X的 Windows", "android"},
        {"no ID is never this device", entry(std::nullopt, "N", device(1, "D", "macos")), true,
         false, "", "N的 macos", "android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ID of this device is "111" for the whole table, so only the second case may get the
        // mark and the "[本机]" prefix.
        const DeviceRow row = app::deviceRowFor(c.entry, QStringLiteral("111"), kNow);
        EXPECT_EQ(row.online, c.online);
        EXPECT_EQ(row.thisDevice, c.thisDevice);
        EXPECT_EQ(row.idText, c.idText);
        EXPECT_EQ(row.nameLine, c.nameLine);
        EXPECT_EQ(row.platformIcon, c.icon);
        EXPECT_EQ(row.cryptConnPwd, "$2a$10$hash");
    }
}

TEST(DeviceRowRules, ThisDeviceWithoutAnIdMatchesNothing) {
    // A null and an empty QString compare equal in Qt, so a bare comparison of the two IDs would
    // mark this row as this device.
    EXPECT_FALSE(app::deviceRowFor(entry("", "a", std::nullopt), QString(), kNow).thisDevice);
}

TEST(DeviceRowRules, AtMostTheFirstRowsInTheServersOrder) {
    std::vector<MyDeviceEntry> entries;
    for (int i = 0; i < 7; ++i) {
        entries.push_back(entry(std::to_string(100 + i), "d", std::nullopt));
    }
    // With a limit of 5, lists of 0 and 5 entries keep their length, while 6 and 7 are both cut to
    // 5.
    for (const auto& [count, expected] :
         std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {5, 5}, {6, 5}, {7, 5}}) {
        SCOPED_TRACE(count);
        const std::vector<MyDeviceEntry> some(entries.begin(), entries.begin() + long(count));
        const auto rows = app::deviceRows(some, QStringLiteral("111"), 5, kNow);
        ASSERT_EQ(rows.size(), expected);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Entry i was given the ID 100 + i, so five rows must read 100 to 104: the cut drops
            // the tail and nothing is reordered.
            EXPECT_EQ(rows[i].connId, QString::number(100 + int(i)));
        }
    }
}

TEST(DeviceRowRules, PlatformPictures) {
    const std::vector<std::pair<std::optional<std::string>, QString>> cases{
        {"linux", "linux"},   {"windows", "windows"}, {"android", "android"},
        {"macos", "android"}, {"ios", "android"},     {"Windows", "android"},
        {"LINUX", "android"}, {"", "android"},        {std::nullopt, "android"},
    };
    // Matching is exact and case-sensitive: "linux" has its own picture, but "LINUX" falls back to
    // the android one, as do unknown, empty and absent platforms.
    for (const auto& [platform, picture] : cases) {
        SCOPED_TRACE(platform.value_or("none"));
        EXPECT_EQ(app::platformIconName(platform), picture);
    }
}

TEST(DeviceRowRules, TheRowCarriesItsEntryIdAndLastConnection) {
    MyDeviceEntry e = entry("222", "a", device(1, "b", "linux"));
    e.id = 17;
    // Two hours before the fixed noon gives "2025-06-15 10:00:00", written as local time text in
    // the form the row rules read.
    e.lastConnAt = kNow.addSecs(-2 * 3600).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    DeviceRow row = app::deviceRowFor(e, QStringLiteral("111"), kNow);
    EXPECT_EQ(row.entryId, 17);
    EXPECT_EQ(row.lastConnText, "2 小时前");
    EXPECT_EQ(row.toVariantMap().value("entryId").toLongLong(), 17);

    // Without an ID the details open for "0"; without a readable time nothing is shown.
    e.id.reset();
    e.lastConnAt = "not a time";
    row = app::deviceRowFor(e, QStringLiteral("111"), kNow);
    EXPECT_EQ(row.entryId, 0);
    EXPECT_EQ(row.lastConnText, "");
}

}  // namespace
