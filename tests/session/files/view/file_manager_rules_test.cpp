// What the file manager page shows, decided from data.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "app/session/files/view/FileManagerRules.h"

namespace {

using app::PathStyle;
using app::StatusCard;
using app::StatusCardKind;

// Runs the file manager page's display rules on fixed tables of input and expected output, with no
// window or device involved. The tables cover size text, breadcrumb segments and the folders they
// open, row subtitles, the listing footer and the status card. Two small builders keep the status
// card tables short. The size format checked first turns up again in the row subtitles and in a
// running job's speed line, so changing it breaks several tests at once. The table loops use
// EXPECT, so one failing row does not hide the rows after it.
TEST(FileManagerRules, SizeTextsStepAt1024) {
    // The unit is chosen before rounding: 1048575 is one byte short of 1 MB, so it stays in KB,
    // and 1023.999 is then rounded to "1024.00 KB". GB is the largest unit, so 4096 GB is not
    // turned into a bigger one.
    const std::pair<double, const char*> cases[] = {
        {0, "0.00 B"},
        {512, "512.00 B"},
        {1023, "1023.00 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {5.5 * 1073741824.0, "5.50 GB"},
        {4096.0 * 1073741824.0, "4096.00 GB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(app::formatFileSize(bytes), QString::fromUtf8(text)) << bytes;
    }
}

// One listing seen from one home folder. The displayed path, the segments and the targets must
// agree with each other: there is one target for each segment, and the last target is the listing
// itself.
struct CrumbCase {
    PathStyle style;
    // May be empty or end in a separator: "/home/a/" must give the same breadcrumb as "/home/a".
    const char* home;
    const char* listing;
    const char* displayed;
    // The labels to click. Outside the home folder the root is a segment of its own, "/" or
    // "C:\\"; inside it the first label is the first folder below home.
    QStringList segments;
    // What each segment opens, in order.
    QStringList targets;
};

// Takes each listing apart with breadcrumbFor, then feeds the resulting segments back through
// breadcrumbTarget, so the two functions are tested as a pair.
TEST(FileManagerRules, BreadcrumbShowsTheHomeFolderRelativeAndOpensEachSegment) {
    const CrumbCase cases[] = {
        {PathStyle::Posix,
         "/home/a",
         "/home/a/docs/x",
         "docs/x",
         {"docs", "x"},
         {"/home/a/docs", "/home/a/docs/x"}},
        {PathStyle::Posix, "/home/a", "/home/a", "", {}, {}},
        {PathStyle::Posix, "/home/a/", "/home/a/docs", "docs", {"docs"}, {"/home/a/docs"}},
        // Outside the home folder the path is shown in full, from its root.
        {PathStyle::Posix,
         "/home/a",
         "/usr/lib",
         "/usr/lib",
         {"/", "usr", "lib"},
         {"/", "/usr", "/usr/lib"}},
        // The home folder goes only as whole components, and only at the start.
        {PathStyle::Posix,
         "/home/a",
         "/home/ab/x",
         "/home/ab/x",
         {"/", "home", "ab", "x"},
         {"/", "/home", "/home/ab", "/home/ab/x"}},
        {PathStyle::Posix,
         "/home/a",
         "/mnt/home/a/x",
         "/mnt/home/a/x",
         {"/", "mnt", "home", "a", "x"},
         {"/", "/mnt", "/mnt/home", "/mnt/home/a", "/mnt/home/a/x"}},
        {PathStyle::Posix, "", "/srv", "/srv", {"/", "srv"}, {"/", "/srv"}},
        {PathStyle::Posix, "/", "/srv/x", "srv/x", {"srv", "x"}, {"/srv", "/srv/x"}},
        {PathStyle::Windows,
         "C:\\Users\\a",
         "C:\\Users\\a\\docs\\x",
         "docs\\x",
         {"docs", "x"},
         {"C:\\Users\\a\\docs", "C:\\Users\\a\\docs\\x"}},
        {PathStyle::Windows,
         "C:\\Users\\a",
         "C:\\Users\\a/docs",
         "docs",
         {"docs"},
         {"C:\\Users\\a\\docs"}},
        {PathStyle::Windows,
         "C:\\Users\\a",
         "C:\\Users\\ab",
         "C:\\Users\\ab",
         {"C:\\", "Users", "ab"},
         {"C:\\", "C:\\Users", "C:\\Users\\ab"}},
        {PathStyle::Windows, "C:\\Users\\a", "D:\\x", "D:\\x", {"D:\\", "x"}, {"D:\\", "D:\\x"}},
        // A folder inside the home folder named like the start of the home path.
        {PathStyle::Windows, "C:\\Users\\a", "C:\\Users\\a\\C", "C", {"C"}, {"C:\\Users\\a\\C"}},
    };
    for (const CrumbCase& c : cases) {
        const QString home = QString::fromUtf8(c.home);
        const app::Breadcrumb crumb =
            app::breadcrumbFor(c.style, home, QString::fromUtf8(c.listing));
        EXPECT_EQ(crumb.displayedPath, QString::fromUtf8(c.displayed)) << c.listing;
        EXPECT_EQ(crumb.segments, c.segments) << c.listing;
        // The target call gets no listing, only home and the segments, so it has to tell from the
        // segments whether they start at a root or below home. {"docs", "x"} with home "/home/a"
        // gives "/home/a/docs/x" for index 1, while {"/", "usr", "lib"} gives "/usr" for index 1.
        QStringList targets;
        for (int i = 0; i < crumb.segments.size(); ++i) {
            targets.append(app::breadcrumbTarget(c.style, home, crumb.segments, i));
        }
        EXPECT_EQ(targets, c.targets) << c.listing;
        // An index outside the segments opens nothing. When the listing is the home folder there
        // are no segments, so index 0 is already past the end.
        EXPECT_EQ(app::breadcrumbTarget(c.style, home, crumb.segments, int(crumb.segments.size())),
                  QString());
        EXPECT_EQ(app::breadcrumbTarget(c.style, home, crumb.segments, -1), QString());
    }
}

// The entry type decides what the subtitle holds: type 4 gets time and size, type 2 gets the time
// and the three separating spaces but no size, and type 3 gets nothing even though a time and a
// size are set.
TEST(FileManagerRules, RowSubtitleIsTimeAndSizeAndFooterCountsTheEntries) {
    // The zone is handed in, so the expected texts do not depend on the zone of the machine that
    // runs the test.
    const QTimeZone utc = QTimeZone::utc();
    const std::tuple<int, qint64, qint64, const char*> cases[] = {
        {4, 1700000000, 1536, "2023-11-14 22:13:20   1.50 KB"},
        {4, 0, 0, "1970-01-01 00:00:00   0.00 B"},
        {2, 1700000000, 4096, "2023-11-14 22:13:20   "},
        {3, 1700000000, 4096, ""},
    };
    for (const auto& [type, time, size, text] : cases) {
        app::FileEntry entry;
        entry.entryType = type;
        entry.modifiedTime = time;
        entry.size = size;
        EXPECT_EQ(app::entrySubtitle(entry, utc), QString::fromUtf8(text)) << type;
    }
    // The same instant one hour east of UTC: 22:13:20 becomes 23:13:20. Type and size keep their
    // defaults, so just the start of the text is compared.
    app::FileEntry late;
    late.modifiedTime = 1700000000;
    EXPECT_TRUE(app::entrySubtitle(late, QTimeZone(3600)).startsWith("2023-11-14 23:13:20"));
    EXPECT_EQ(app::listingFooter("/tmp/x", 0), QStringLiteral("目录：/tmp/x，共: 0 个"));
    EXPECT_EQ(app::listingFooter("C:\\", 12), QStringLiteral("目录：C:\\，共: 12 个"));
}

// Builds a job with the fields these cases need; the rest keep their defaults. The speed is in
// bytes per second, so 1536 is shown as 1.50 KB.
app::TransferJob job(app::JobState state, double speed) {
    app::TransferJob made;
    made.state = state;
    made.id = 1;
    made.speed = speed;
    return made;
}

// Fills the card by position, so the order of the returned values must stay that of StatusCard's
// members. Four of them are bools in a row, and the compiler would not notice a swap.
StatusCard card(StatusCardKind kind, const char* title, const char* subtitle, bool offersSwitch,
                bool offersPaste, bool offersDelete, bool deleteEnabled) {
    return {kind,
            QString::fromUtf8(title),
            QString::fromUtf8(subtitle),
            offersSwitch,
            offersPaste,
            offersDelete,
            deleteEnabled};
}

// Covers the choice between the cards. With no select mode the last job decides; once a mode is
// on, the selection decides and a finished job is no longer shown.
TEST(FileManagerRules, StatusCardShowsTheLastJobOrTheSelection) {
    using app::JobState;
    using app::SelectMode;
    struct Case {
        const char* what;
        // Filled by position: the select mode, whether the local pane is shown, whether the picked
        // entries are local (empty when nothing is picked), how many there are, and the last job.
        // Entries picked on the shown side give the Selected card with delete; entries from the
        // other side give the Paste card without it.
        app::StatusCardInput input;
        StatusCard expected;
    };
    const Case cases[] = {
        {"nothing", {SelectMode::None, true, std::nullopt, 0, std::nullopt}, {}},
        {"running job",
         {SelectMode::None, true, std::nullopt, 0, job(JobState::InProgress, 1536)},
         card(StatusCardKind::InProgress, "准备中", "速度:  1.50 KB/秒", false, false, false,
              false)},
        {"done job",
         {SelectMode::None, false, std::nullopt, 0, job(JobState::Done, 0)},
         card(StatusCardKind::Done, "操作成功!", "Finished", false, false, false, false)},
        {"failed job",
         {SelectMode::None, true, std::nullopt, 0, job(JobState::Failed, 0)},
         card(StatusCardKind::Failed, "传输失败", "Failed", false, false, false, false)},
        // A selection with entries hides the job's card only while a mode runs.
        {"selection without a mode", {SelectMode::None, true, true, 2, std::nullopt}, {}},
        {"mode, nothing picked",
         {SelectMode::Local, true, std::nullopt, 0, job(JobState::Done, 0)},
         card(StatusCardKind::Selected, "已选择", "0 项", true, false, true, false)},
        {"local selection shown",
         {SelectMode::Local, true, true, 2, std::nullopt},
         card(StatusCardKind::Selected, "已选择", "2 项 [本地]", true, false, true, true)},
        {"local selection, remote pane shown",
         {SelectMode::Local, false, true, 2, std::nullopt},
         card(StatusCardKind::Paste, "粘贴", "2 项 [本地]", true, true, false, false)},
        {"remote selection shown",
         {SelectMode::Remote, false, false, 1, std::nullopt},
         card(StatusCardKind::Selected, "已选择", "1 项 [远程]", true, false, true, true)},
        {"remote selection, local pane shown",
         {SelectMode::Remote, true, false, 1, std::nullopt},
         card(StatusCardKind::Paste, "粘贴", "1 项 [远程]", true, true, false, false)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::statusCardFor(c.input), c.expected) << c.what;
    }
}

// A change counts as speed-only when both cards are InProgress and nothing but the subtitle
// differs. Equal cards are no change at all, so they give false too.
TEST(FileManagerRules, OnlyARunningJobsSpeedLineMayWait) {
    const StatusCard running =
        card(StatusCardKind::InProgress, "准备中", "速度:  1.50 KB/秒", false, false, false, false);
    StatusCard faster = running;
    faster.subtitle = "速度:  3.00 MB/秒";
    // Differs from the running card in two fields, so the new speed must not hide the new action.
    StatusCard fasterWithAction = faster;
    fasterWithAction.offersSwitch = true;
    const StatusCard done =
        card(StatusCardKind::Done, "操作成功!", "Finished", false, false, false, false);
    // Here too the subtitle alone differs, but the job is done, which makes the text a result and
    // not a speed.
    StatusCard doneOtherText = done;
    doneOtherText.subtitle = "other";
    struct Case {
        const char* what;
        StatusCard shown;
        StatusCard next;
        bool speedOnly;
    };
    const Case cases[] = {
        {"speed changed", running, faster, true},
        {"same card", running, running, false},
        {"speed and an action changed", running, fasterWithAction, false},
        {"job finished", running, done, false},
        {"job started", done, running, false},
        {"a finished card's line", done, doneOtherText, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::isSpeedOnlyChange(c.shown, c.next), c.speedOnly) << c.what;
    }
}

}  // namespace
