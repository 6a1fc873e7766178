/*
 * Tests two decisions about what the peer sends: whether a file channel with a given label is let
 * in and into which folder, and whether a path has an acceptable form. Everything the functions
 * judge by comes in as arguments, so the cases are plain values without a session. As host, this
 * side takes a paste's folder from the label while file management is allowed; as controller, it
 * looks the job id up among its own requests and takes the folder from there.
 */
#include "app/session/files/FileChannelAdmission.h"

#include <gtest/gtest.h>

namespace {

using app::FileJobLabel;
using app::PathStyle;

FileJobLabel label(qint64 jobId, const char* to, bool quick = false) {
    FileJobLabel made;
    made.jobId = jobId;
    made.path = QStringLiteral("/home/peer/a.txt");
    made.to = QString::fromUtf8(to);
    made.fileSize = 10;
    made.isQuickSendFile = quick;
    return made;
}

TEST(FileChannelAdmission, TheHostTakesFilesOnlyWhileFileManagementIsAllowed) {
    struct Case {
        const char* what;
        FileJobLabel label;
        bool allowed;
        bool accepted;
        const char* targetFolder;
    };
    // The climbing path would resolve to /etc/a.txt. /srv/./a.txt stays inside /srv and is refused
    // all the same, since a dot component is enough.
    const Case cases[] = {
        {"a paste into an absolute path", label(7, "/srv/in/a.txt"), true, true, "/srv/in"},
        {"the same with file management off", label(7, "/srv/in/a.txt"), false, false, ""},
        // A quick send lands in the receive folder whatever its label names.
        {"a quick send", label(0, "/etc/passwd", true), true, true, ""},
        {"a quick send with file management off", label(0, "", true), false, false, ""},
        {"a relative destination", label(7, "in/a.txt"), true, false, ""},
        {"an empty destination", label(7, ""), true, false, ""},
        {"a destination that climbs", label(7, "/srv/in/../../etc/a.txt"), true, false, ""},
        {"a destination with a dot folder", label(7, "/srv/./a.txt"), true, false, ""},
        {"the root itself", label(7, "/"), true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto admission =
            app::admitFileChannel(c.label, true, c.allowed, {}, PathStyle::Posix);
        EXPECT_EQ(admission.accepted, c.accepted);
        // Empty for a refusal and also for an accepted quick send, so the folder alone does not
        // tell whether a channel was let in.
        EXPECT_EQ(admission.targetFolder.toStdString(), c.targetFolder);
        EXPECT_FALSE(admission.ownsJob);
        EXPECT_EQ(admission.refusal.isEmpty(), c.accepted);
    }
}

TEST(FileChannelAdmission, TheControllerTakesOnlyAnswersToItsOwnRequestsIntoTheFolderItNamed) {
    const std::map<qint64, QString> pending = {{3, QStringLiteral("/home/me/in")}};
    // The label's destination is the peer's word; the request's folder is this side's.
    const auto answer =
        app::admitFileChannel(label(3, "/etc/evil.txt"), false, false, pending, PathStyle::Posix);
    // Accepted although file management is off: that permission is not asked for answers to this
    // side's own requests.
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.targetFolder, QStringLiteral("/home/me/in"));
    EXPECT_TRUE(answer.ownsJob);

    // Refused in turn: an id that was not requested, a quick send even under a pending id, and an
    // id when nothing is pending. The permission is on in all three and does not help.
    EXPECT_FALSE(
        app::admitFileChannel(label(4, "/home/me/in/a"), false, true, pending, PathStyle::Posix)
            .accepted);
    EXPECT_FALSE(
        app::admitFileChannel(label(3, "", true), false, true, pending, PathStyle::Posix).accepted);
    EXPECT_FALSE(app::admitFileChannel(label(3, "/home/me/in/a"), false, true, {}, PathStyle::Posix)
                     .accepted);
}

TEST(FileChannelAdmission, PeerPathsAreAbsoluteWithoutDotComponents) {
    struct Case {
        const char* path;
        PathStyle style;
        bool allowEmpty;
        bool acceptable;
    };
    // Dots inside a name, as in b..c, are fine; only whole components count. In the Windows style
    // both separators split a path, so C:/Users/../a is refused too.
    const Case cases[] = {
        {"/home/a", PathStyle::Posix, false, true},
        {"/", PathStyle::Posix, false, true},
        {"", PathStyle::Posix, true, true},
        {"", PathStyle::Posix, false, false},
        {".", PathStyle::Posix, true, false},
        {"..", PathStyle::Posix, true, false},
        {"a/b", PathStyle::Posix, false, false},
        {"/a/../b", PathStyle::Posix, false, false},
        {"/a/./b", PathStyle::Posix, false, false},
        {"/a/b..c", PathStyle::Posix, false, true},
        {"C:\\Users\\a", PathStyle::Windows, false, true},
        {"C:\\Users\\..\\a", PathStyle::Windows, false, false},
        {"C:/Users/../a", PathStyle::Windows, false, false},
        {"Users\\a", PathStyle::Windows, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::isAcceptablePeerPath(QString::fromUtf8(c.path), c.style, c.allowEmpty),
                  c.acceptable)
            << c.path;
    }
    // The zero character is joined in as a QChar, because a C string would end there.
    EXPECT_FALSE(app::isAcceptablePeerPath(QStringLiteral("/a") + QChar(0) + QStringLiteral("b"),
                                           PathStyle::Posix));
}

}  // namespace
