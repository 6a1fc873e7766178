// The chat's rules: how a row is drawn, how its time reads, what a message shows as.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/session/chat/ChatRules.h"

namespace {

using app::ChatMessage;
using app::ChatShownAs;

// Sender, receiver and timestamp are fixed fillers; the cases vary just the type and the content.
ChatMessage message(int type, const char* content) {
    return ChatMessage{"2", "1", "0", QString::fromUtf8(content), type};
}

TEST(ChatShownAs, PicturesOnlyFromSecureAddressesAndStickersOnlyFromTheSet) {
    // The set is handed in, so these cases don't depend on which stickers are bundled.
    const QStringList stickers{QStringLiteral("smile")};
    struct Case {
        int type;
        const char* content;
        ChatShownAs shown;
    };
    const Case cases[] = {
        {0, "https://example.com/a.png", ChatShownAs::Text},
        {0, "smile", ChatShownAs::Text},
        {1, "https://example.com/a.png", ChatShownAs::Image},
        {1, "http://example.com/a.png", ChatShownAs::Text},
        {1, "file:///etc/passwd", ChatShownAs::Text},
        {1, "qrc:/qt/qml/Telmora/app/session/chat/ChatPage.qml", ChatShownAs::Text},
        {1, "/home/user/picture.png", ChatShownAs::Text},
        {1, "https://", ChatShownAs::Text},
        {1, "hello", ChatShownAs::Text},
        {2, "smile", ChatShownAs::Sticker},
        {-4, "smile", ChatShownAs::Sticker},
        {2, "frown", ChatShownAs::Text},
        {2, "../../secret", ChatShownAs::Text},
        {2, "", ChatShownAs::Text},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::chatShownAs(message(c.type, c.content), stickers), c.shown)
            << c.type << " " << c.content;
    }
}

TEST(ChatShownAs, WithTheBundledSetEveryStickerIsText) {
    EXPECT_EQ(app::chatShownAs(message(2, "smile"), app::bundledStickerNames()), ChatShownAs::Text);
}

// Rows newest first: 'm' mine, 'p' the peer's. Decorations per row: 'A' avatar and time,
// 'E' ends a run of mine, '.' neither.
QString decorations(const QString& senders) {
    QList<ChatMessage> rows;
    for (const QChar c : senders) {
        rows.append(ChatMessage{c == 'm' ? "self" : "peer", "x", "0", "hi", 0});
    }
    QString out;
    for (int i = 0; i < rows.size(); ++i) {
        const app::ChatRowDecoration d = app::chatRowDecoration(rows, i, QStringLiteral("self"));
        // Ownership is checked here for each row, since the returned string has no mark for it.
        EXPECT_EQ(d.mine, senders[i] == 'm') << senders.toStdString() << " " << i;
        // The avatar is tested first, so a row flagged with both would read as 'A' and the end of
        // a run of mine would not show.
        out += d.avatarAndTime ? 'A' : d.endsMyRun ? 'E' : '.';
    }
    return out;
}

TEST(ChatRowDecoration, OneAvatarAndTimeOnTheNewestOfEachRunOfThePeer) {
    // A mark sits on the first row of each run, which is its newest. In "ppmmpp" the runs begin at
    // rows 0, 2 and 4, giving "A.E.A.": A for the peer's runs, E for mine.
    const std::pair<const char*, const char*> cases[] = {
        {"p", "A"},     {"m", "E"},       {"ppp", "A.."},       {"mmm", "E.."},
        {"pmp", "AEA"}, {"mppm", "EA.E"}, {"ppmmpp", "A.E.A."}, {"mpmp", "EAEA"},
    };
    for (const auto& [senders, expected] : cases) {
        EXPECT_EQ(decorations(QString::fromLatin1(senders)), QString::fromLatin1(expected))
            << senders;
    }
    // Row 0 of an empty list is out of range and must give the default decoration.
    EXPECT_EQ(app::chatRowDecoration({}, 0, "self"), app::ChatRowDecoration{});
}

TEST(ChatTimeText, DayEnglishMonthAndHoursCountedOneToTwentyFour) {
    // A fixed offset of eight hours, without daylight saving, keeps the expected texts independent
    // of the machine's own zone.
    const QTimeZone zone(8 * 3600);
    const auto at = [&](int y, int mo, int d, int h, int mi) {
        return QString::number(QDateTime(QDate(y, mo, d), QTime(h, mi), zone).toMSecsSinceEpoch());
    };
    // Midnight's hour reads as 24 while the date stays that of the new day: 00:30 on 14 November
    // is "14 Nov 24:30". Other hours keep their value, padded to two digits. A timestamp that is
    // empty, negative, too large for 64 bits or holds anything but digits, even a leading space,
    // gives an empty text.
    const std::pair<QString, const char*> cases[] = {
        {at(2023, 11, 14, 22, 13), "14 Nov 22:13"},
        {at(2023, 11, 14, 0, 30), "14 Nov 24:30"},
        {at(2024, 1, 1, 0, 0), "01 Jan 24:00"},
        {at(2024, 2, 29, 9, 5), "29 Feb 09:05"},
        {at(2024, 5, 3, 12, 0), "03 May 12:00"},
        {at(2024, 12, 31, 23, 59), "31 Dec 23:59"},
        {QStringLiteral(""), ""},
        {QStringLiteral("abc"), ""},
        {QStringLiteral("-1000"), ""},
        {QStringLiteral("12a"), ""},
        {QStringLiteral(" 1700000000000"), ""},
        {QStringLiteral("99999999999999999999999"), ""},
    };
    for (const auto& [timestamp, expected] : cases) {
        EXPECT_EQ(app::chatTimeText(timestamp, zone), QString::fromUtf8(expected))
            << timestamp.toStdString();
    }
    // The same moment reads in the zone given.
    EXPECT_EQ(app::chatTimeText(at(2023, 11, 14, 22, 13), QTimeZone(0)), "14 Nov 14:13");
}

}  // namespace
