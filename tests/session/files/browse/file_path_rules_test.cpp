// Joining and splitting pane paths under the POSIX and the Windows rules.
#include <gtest/gtest.h>

#include <tuple>

#include "app/session/files/browse/FilePathRules.h"

namespace {

using app::PathStyle;
// Runs tables of paths through the path functions and compares the exact text that comes back. The
// style is passed with each call, so Windows rules are checked on every platform, and only the
// last test depends on the build. The functions are also checked against each other: the parts
// from splitPath have to join back to the path they came from.
constexpr PathStyle kPosix = PathStyle::Posix;
constexpr PathStyle kWindows = PathStyle::Windows;

// The expected text is compared exactly, so it also shows which separator was added, if one was.
struct JoinCase {
    PathStyle style;
    const char* folder;
    const char* name;
    const char* joined;
};

TEST(FilePathRules, JoinAddsOneSeparatorAndKeepsAbsoluteNames) {
    // Under Windows rules "/" counts as a separator too, so "C:\Users/" gains none, but a missing
    // one is added as "\", even after "/home". An absolute name replaces the folder. "/" and "C:"
    // give "/C:", the slash form that windowsPathFromSlashForm later turns into a drive.
    const JoinCase cases[] = {
        {kPosix, "/home/u", "a.txt", "/home/u/a.txt"},
        {kPosix, "/home/u/", "a.txt", "/home/u/a.txt"},
        {kPosix, "/", "etc", "/etc"},
        {kPosix, "", "a.txt", "a.txt"},
        {kPosix, "/home/u", "/etc", "/etc"},
        {kPosix, "/home", "C:\\x", "/home/C:\\x"},  // "\" is a plain character here
        {kWindows, "C:\\Users", "a.txt", "C:\\Users\\a.txt"},
        {kWindows, "C:\\Users/", "a.txt", "C:\\Users/a.txt"},
        {kWindows, "C:\\", "Users", "C:\\Users"},
        {kWindows, "C:", "x", "C:\\x"},
        {kWindows, "C:\\Users", "D:\\data", "D:\\data"},
        {kWindows, "C:\\Users", "\\\\srv\\share\\f", "\\\\srv\\share\\f"},
        {kWindows, "C:\\Users", "/tmp", "/tmp"},
        {kWindows, "/", "C:", "/C:"},
        {kWindows, "/home", "sub/x", "/home\\sub/x"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(app::joinPath(c.style, c.folder, c.name), QString::fromUtf8(c.joined))
            << c.folder << " + " << c.name;
    }
}

struct ParentCase {
    PathStyle style;
    const char* path;
    const char* parent;
    const char* last;
};

TEST(FilePathRules, ParentAndLastComponentStopAtTheRoot) {
    // A root is its own parent and its own last component, so going up ends there. A trailing
    // separator is ignored: "C:\Users\" gives "C:\" and "Users". The parent of "\\srv\share\dir"
    // keeps its closing "\", just as "C:\" does, while a bare relative name has an empty parent.
    const ParentCase cases[] = {
        {kPosix, "/home/u", "/home", "u"},
        {kPosix, "/home/u/", "/home", "u"},
        {kPosix, "/home", "/", "home"},
        {kPosix, "/", "/", "/"},
        {kPosix, "docs/a", "docs", "a"},
        {kPosix, "docs", "", "docs"},
        {kPosix, "", "", ""},
        {kPosix, "/a\\b", "/", "a\\b"},
        {kWindows, "C:\\Users\\u", "C:\\Users", "u"},
        {kWindows, "C:\\Users\\", "C:\\", "Users"},
        {kWindows, "C:/Users/u/", "C:/Users", "u"},
        {kWindows, "C:\\", "C:\\", "C:\\"},
        {kWindows, "C:", "C:", "C:"},
        {kWindows, "\\\\srv\\share\\dir\\f", "\\\\srv\\share\\dir", "f"},
        {kWindows, "\\\\srv\\share\\dir", "\\\\srv\\share\\", "dir"},
        {kWindows, "\\\\srv\\share", "\\\\srv\\share", "\\\\srv\\share"},
        {kWindows, "/", "/", "/"},
    };
    for (const ParentCase& c : cases) {
        EXPECT_EQ(app::parentPath(c.style, c.path), QString::fromUtf8(c.parent)) << c.path;
        EXPECT_EQ(app::lastPathComponent(c.style, c.path), QString::fromUtf8(c.last)) << c.path;
    }
}

// The two flags are independent: "C:" is a root without being absolute, and "/a" is absolute
// without being a root.
struct KindCase {
    PathStyle style;
    const char* path;
    bool absolute;
    bool root;
};

TEST(FilePathRules, AbsolutePathsAndRoots) {
    // A share counts as a root with or without the closing "\", and one more component ends that.
    // "C:a" is neither absolute nor a root, and under POSIX rules "C:\" is just a relative name.
    const KindCase cases[] = {
        {kPosix, "/", true, true},
        {kPosix, "//", true, true},
        {kPosix, "/a", true, false},
        {kPosix, "a", false, false},
        {kPosix, "", false, false},
        {kPosix, "C:\\", false, false},
        {kWindows, "C:\\", true, true},
        {kWindows, "c:/", true, true},
        {kWindows, "C:\\a", true, false},
        {kWindows, "C:", false, true},
        {kWindows, "C:a", false, false},
        {kWindows, "\\", true, true},
        {kWindows, "/", true, true},
        {kWindows, "\\\\srv\\share", true, true},
        {kWindows, "\\\\srv\\share\\", true, true},
        {kWindows, "\\\\srv\\share\\x", true, false},
        {kWindows, "a\\b", false, false},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(app::isAbsolutePath(c.style, c.path), c.absolute) << c.path;
        EXPECT_EQ(app::isRootPath(c.style, c.path), c.root) << c.path;
    }
}

struct SplitCase {
    PathStyle style;
    const char* path;
    QStringList parts;
};

TEST(FilePathRules, SplitGivesTheRootThenEachComponent) {
    // Empty components vanish, so "home//u/" gives two parts. The root is one part that ends in
    // its separator, which is added for a share: "\\srv\share\dir" starts with "\\srv\share\".
    const SplitCase cases[] = {
        {kPosix, "/home/u/docs", {"/", "home", "u", "docs"}},
        {kPosix, "home//u/", {"home", "u"}},
        {kPosix, "/", {"/"}},
        {kPosix, "", {}},
        {kWindows, "C:\\Users/u", {"C:\\", "Users", "u"}},
        {kWindows, "\\\\srv\\share\\dir", {"\\\\srv\\share\\", "dir"}},
        {kWindows, "Users\\u", {"Users", "u"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(app::splitPath(c.style, c.path), c.parts) << c.path;
    }
}

TEST(FilePathRules, SplitPartsJoinBackToThePath) {
    // The path bar rebuilds a folder from its segments, starting from the empty text.
    const std::pair<PathStyle, const char*> paths[] = {
        {kPosix, "/home/u/docs"}, {kWindows, "C:\\Users\\u"}, {kWindows, "\\\\srv\\share\\d"}};
    for (const auto& [style, path] : paths) {
        QString rebuilt;
        for (const QString& part : app::splitPath(style, path)) {
            // For "/home/u/docs" this gives "/", "/home", "/home/u" and then the whole path. The
            // root part already ends in a separator, so no second one is added after it.
            rebuilt = app::joinPath(style, rebuilt, part);
        }
        EXPECT_EQ(rebuilt, QString::fromUtf8(path));
    }
}

TEST(FilePathRules, AtOrBelowGoesByWholeComponents) {
    using app::PathStyle;
    // "/a/bc" begins with the text "/a/b" but is not below it, while a trailing separator on the
    // folder changes nothing. An empty folder contains no path. Under POSIX rules "\" is part of a
    // name, so "/a\b" lies beside "/a", not inside it.
    const std::tuple<PathStyle, const char*, const char*, bool> cases[] = {
        {PathStyle::Posix, "/a/b", "/a/b", true},
        {PathStyle::Posix, "/a/b/c", "/a/b", true},
        {PathStyle::Posix, "/a/b/c", "/a/b/", true},
        {PathStyle::Posix, "/a/bc", "/a/b", false},
        {PathStyle::Posix, "/x/a/b", "/a/b", false},
        {PathStyle::Posix, "/a", "/a/b", false},
        {PathStyle::Posix, "/anything", "/", true},
        {PathStyle::Posix, "/a", "", false},
        {PathStyle::Posix, "/a\\b", "/a", false},
        {PathStyle::Windows, "C:\\a\\b", "C:\\a", true},
        {PathStyle::Windows, "C:\\a/b", "C:\\a", true},
        {PathStyle::Windows, "C:\\ab", "C:\\a", false},
        {PathStyle::Windows, "C:\\a", "C:\\", true},
    };
    for (const auto& [style, path, folder, below] : cases) {
        EXPECT_EQ(app::isPathAtOrBelow(style, QString::fromUtf8(path), QString::fromUtf8(folder)),
                  below)
            << path << " in " << folder;
    }
}

TEST(FilePathRules, SlashFormOpensTheWindowsDrive) {
    // Both slash forms end as "D:\", with the separator that makes the drive an absolute path. "/"
    // and the empty text hold no drive and come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"/D:", "D:\\"}, {"/D:\\", "D:\\"}, {"/", "/"}, {"C:\\Users", "C:\\Users"}, {"", ""},
    };
    for (const auto& [path, opened] : cases) {
        EXPECT_EQ(app::windowsPathFromSlashForm(path), QString::fromUtf8(opened)) << path;
    }
}

// The platform macro picks one of the two checks when the test is built, so each build tests only
// its own style.
TEST(FilePathRules, ThisDeviceFollowsItsOwnRules) {
#ifdef Q_OS_WIN
    EXPECT_EQ(app::localPathStyle(), PathStyle::Windows);
#else
    EXPECT_EQ(app::localPathStyle(), PathStyle::Posix);
#endif
}

}  // namespace
