// How long ago a time was, against a fixed "now": the boundaries of each form, future times and
// times that are missing or unreadable.
#include <gtest/gtest.h>

#include "app/pages/device/list/RelativeTime.h"

namespace {

// A fixed local "now" well inside a year, so "MM-dd" and "yyyy-MM-dd" differ.
const QDateTime kNow(QDate(2025, 6, 15), QTime(12, 0, 0), Qt::LocalTime);

constexpr qint64 kSecondMs = 1000;
constexpr qint64 kMinuteMs = 60 * kSecondMs;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

TEST(RelativeTime, EachFormStartsAndEndsWhereItShould) {
    struct Case {
        const char* what;
        qint64 agoMs;
        QString text;
    };
    const QString monthDay30 = kNow.addMSecs(-30 * kDayMs).toString("MM-dd");
    const QString monthDay364 = kNow.addMSecs(-364 * kDayMs).toString("MM-dd");
    const QString fullDate365 = kNow.addMSecs(-365 * kDayMs).toString("yyyy-MM-dd");
    const std::vector<Case> cases{
        {"now", 0, "0 分钟前"},
        {"59 s", 59 * kSecondMs, "0 分钟前"},
        {"1 min", kMinuteMs, "1 分钟前"},
        {"59 min 59 s", 59 * kMinuteMs + 59 * kSecondMs, "59 分钟前"},
        {"60 min", 60 * kMinuteMs, "1 小时前"},
        {"23 h 59 min", 23 * kHourMs + 59 * kMinuteMs, "23 小时前"},
        {"24 h", 24 * kHourMs, "1 天前"},
        {"29 days", 29 * kDayMs, "29 天前"},
        {"29 days 23 h", 29 * kDayMs + 23 * kHourMs, "29 天前"},
        {"30 days", 30 * kDayMs, monthDay30},
        {"364 days", 364 * kDayMs, monthDay364},
        {"365 days", 365 * kDayMs, fullDate365},
        // A clock ahead of ours: never a negative age.
        {"30 s ahead", -30 * kSecondMs, "0 分钟前"},
        {"5 min ahead", -5 * kMinuteMs, "0 分钟前"},
        {"3 days ahead", -3 * kDayMs, "0 分钟前"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::relativeTimeText(kNow.addMSecs(-c.agoMs), kNow), c.text);
    }
    // The two date forms really are different texts for these times.
    EXPECT_EQ(monthDay364.size(), 5);
    EXPECT_EQ(fullDate365.size(), 10);
}

TEST(RelativeTime, ServerTextsAreReadAndUnreadableOnesShowNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> text;
        QString shown;
    };
    const std::vector<Case> cases{
        {"local time text", "2025-06-15 11:55:00", "5 分钟前"},
        {"ISO with T", "2025-06-15T09:00:00", "3 小时前"},
        {"date alone", "2025-06-10", "5 天前"},
        {"absent", std::nullopt, ""},
        {"empty", "", ""},
        {"zero date", "0000-00-00", ""},
        {"garbage", "yesterday", ""},
        {"impossible date", "2025-02-30 10:00:00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::relativeTimeTextOf(c.text, kNow), c.shown);
    }
    EXPECT_EQ(app::relativeTimeText(std::nullopt, kNow), "");
    EXPECT_EQ(app::relativeTimeText(QDateTime(), kNow), "");
}

}  // namespace
