/*
 * Feeds two tables of texts to tryParseDate, one with the moment each must give and one where each
 * must give nothing. QDateTime equality compares moments, not zones, so a result in local time can
 * be checked against an expected value built in UTC. That is why the local time spec needs a check
 * of its own.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "app/core/logging/DateParsing.h"

namespace {

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST(DateParsingTest, ReadsBasicAndExtendedForms) {
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // An offset is subtracted to reach UTC: 13:27-0530 becomes 18:57, and 02:00+08:00 on 1 January
    // falls at 18:00 on 31 December of the year before. A fraction may follow a dot or a comma;
    // ",5" means 500 ms and ".123456" is cut to 123 ms.
    const Case cases[] = {
        {"20240105", local(2024, 1, 5)},
        {"2024-01-05", local(2024, 1, 5)},
        {"2024-02-29", local(2024, 2, 29)},
        {"2024-01-05T13:27", local(2024, 1, 5, 13, 27)},
        {"2024-01-05T13:27:00", local(2024, 1, 5, 13, 27)},
        {"2024-01-05 13:27:09.123", local(2024, 1, 5, 13, 27, 9, 123)},
        {"2024-01-05T13:27:09,5", local(2024, 1, 5, 13, 27, 9, 500)},
        {"20240105T132709", local(2024, 1, 5, 13, 27, 9)},
        {"20240105T1327", local(2024, 1, 5, 13, 27)},
        {"2024-01-05T13:27:00Z", utc(2024, 1, 5, 13, 27)},
        {"2024-01-05T13:27:00+08:00", utc(2024, 1, 5, 5, 27)},
        {"2024-01-05T13:27-0530", utc(2024, 1, 5, 18, 57)},
        {"20240105T132700.123456+08", utc(2024, 1, 5, 5, 27, 0, 123)},
        {"2024-01-01T02:00:00+08:00", utc(2023, 12, 31, 18, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = app::tryParseDate(QString::fromLatin1(c.text));
        // Stops before the empty optional would be dereferenced; the cases after it are then not
        // run.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.expected) << parsed->toString(Qt::ISODateWithMs).toStdString();
        // Zoned texts come back in local time, so date() and time() are what a reader sees.
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
    }
}

TEST(DateParsingTest, RefusesAnythingElse) {
    // Besides impossible dates and times, this covers half-basic, half-extended forms such as
    // "2024-0105", spaces at either end, an hour without minutes, and a zone after a bare date.
    const char* const cases[] = {
        "",
        "2024-02-30",
        "2023-02-29",
        "2024-13-01",
        "2024-00-10",
        "abcd-01-05",
        "2024-0105",
        "202401-05",
        "2024010",
        "202401050",
        " 2024-01-05",
        "2024-01-05 ",
        "2024-01-05x",
        "2024-01-05T",
        "2024-01-05T13",
        "2024-01-05T25:00",
        "2024-01-05T13:60",
        "2024-01-05T13:2700",
        "2024-01-05Z",
        "2024-01-05T13:27+25:00",
        "2024-01-05T13:27+08:75",
        "notes",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(app::tryParseDate(QString::fromLatin1(text)).has_value());
    }
}

}  // namespace
