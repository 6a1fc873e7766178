// Reading and changing this device's files for the file manager.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <map>

#include "app/session/files/browse/FileEntry.h"
#include "browse_fixture.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_home.h"

namespace {

using app::FileEntry;
using app::Json;

// Indexes a listing by entry name. A listing that cannot be parsed records a test failure and
// gives an empty map, so a later size check fails too. Should a name occur twice, the later entry
// wins and the map is one entry short.
std::map<QString, FileEntry> byName(const Json& listing) {
    const auto read = app::DirectoryListing::fromJson(listing);
    EXPECT_TRUE(read) << read.error.toStdString();
    std::map<QString, FileEntry> entries;
    // The loop reads a member of the temporary from value_or directly, which keeps that temporary
    // alive until the loop ends.
    for (const FileEntry& entry : read.value.value_or(app::DirectoryListing{}).entries) {
        entries[entry.name] = entry;
    }
    return entries;
}

class FileSystemServiceTest : public tmtest::BrowseFolderTest {
protected:
    void SetUp() override {
        writeFile("file.txt", "hello", 1650000000);
        writeFile(".profile", "x");
        makeFolder("folder");
        makeFolder(".cache");
        writeFile("folder/inside", "123");
        // The first argument is the link's target, the second its name. Nothing creates "nowhere",
        // so the link made after this one dangles.
        makeLink(at("folder"), "folder-link");
        makeLink(at("nowhere"), "stale-link");
    }
};

TEST_F(FileSystemServiceTest, ListsEntriesWithTheirTypeSizeAndTime) {
    const auto listed = tmtest::await(files.listLocalDirectory(dir.path(), false));
    ASSERT_TRUE(listed) << listed.error.toStdString();
    EXPECT_EQ(listed.value->at("path"), dir.path().toStdString());
    EXPECT_EQ(listed.value->at("id"), 0);
    const auto entries = byName(*listed.value);
    ASSERT_EQ(entries.size(), 4u);  // no dot-names, nothing from inside the folder
    const FileEntry& file = entries.at("file.txt");
    EXPECT_EQ(file.entryType, 4);
    EXPECT_EQ(file.size, 5);
    EXPECT_EQ(file.modifiedTime, 1650000000);
    EXPECT_EQ(file.path, at("file.txt"));
    EXPECT_EQ(entries.at("folder").entryType, 2);
    // A link is described by what it points to; one that points nowhere is still listed.
    EXPECT_EQ(entries.at("folder-link").entryType, 2);
    EXPECT_EQ(entries.at("stale-link").entryType, 4);
}

TEST_F(FileSystemServiceTest, HiddenNamesAreListedAsDotNamesWhenAskedFor) {
    // The asynchronous listing and the static one must agree, so both run through the same checks.
    // A failed listing makes value() throw, which fails the test.
    for (const Json& listing :
         {tmtest::await(files.listLocalDirectory(dir.path(), true)).value.value(),
          app::FileSystemService::readLocalListing(dir.path(), true).value.value()}) {
        const auto entries = byName(listing);
        EXPECT_EQ(entries.size(), 6u);
        EXPECT_EQ(entries.at(".profile").entryType, 3);
        EXPECT_EQ(entries.at(".cache").entryType, 3);  // a folder too, but its name decides
        EXPECT_EQ(entries.at(".profile").size, 1);
    }
}

TEST_F(FileSystemServiceTest, TheEmptyPathIsTheHomeFolder) {
    EXPECT_EQ(app::FileSystemService::localHomeFolder(), tmtest::tempHome());
    const auto listed = tmtest::await(files.listLocalDirectory(QString(), true));
    ASSERT_TRUE(listed) << listed.error.toStdString();
    EXPECT_EQ(listed.value->at("path"), tmtest::tempHome().toStdString());
}

TEST_F(FileSystemServiceTest, WhatIsNoReadableFolderFailsTheListing) {
    // Nothing at all, a plain file and a link without a target: the last is an entry in its
    // parent's listing, yet cannot be listed itself.
    for (const QString& path : {at("missing"), at("file.txt"), at("stale-link")}) {
        const auto listed = tmtest::await(files.listLocalDirectory(path, true));
        EXPECT_FALSE(listed) << path.toStdString();
        EXPECT_FALSE(listed.error.isEmpty());
        EXPECT_FALSE(app::FileSystemService::readLocalListing(path, true));
    }
}

TEST_F(FileSystemServiceTest, AnEntryWhoseStatusCannotBeReadIsStillListed) {
    // A name that is not valid text cannot be looked up again under its decoded name.
    const QByteArray raw = QFile::encodeName(at("folder")) + "/bad\xff\xfename";
    // Plain open takes the bytes as they are, so the two invalid ones reach the disk; a path
    // passed as QString would be encoded again first.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const auto listed = tmtest::await(files.listLocalDirectory(at("folder"), true));
    ASSERT_TRUE(listed) << listed.error.toStdString();
    const auto entries = byName(*listed.value);
    // Counts "inside" from SetUp and the badly named file, whose decoded spelling the test leaves
    // open.
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries.contains("inside"));
    EXPECT_TRUE(app::FileSystemService::readLocalListing(at("folder"), true));
}

TEST_F(FileSystemServiceTest, DeletingAFileIsReportedOnlyWhenItWorked) {
    EXPECT_TRUE(tmtest::await(files.deleteLocalFile(at("file.txt"))));
    EXPECT_FALSE(QFileInfo::exists(at("file.txt")));
    EXPECT_EQ(snacks, (decltype(snacks){{"提示", "操作成功"}}));
    snacks.clear();
    // The file is gone by now, so a second deletion fails, and a folder is refused by the call
    // meant for files. The list was cleared so that the last check shows neither failure was
    // announced.
    EXPECT_FALSE(tmtest::await(files.deleteLocalFile(at("file.txt"))));
    EXPECT_FALSE(tmtest::await(files.deleteLocalFile(at("folder"))));
    EXPECT_TRUE(QFileInfo(at("folder")).isDir());
    EXPECT_TRUE(snacks.empty());
}

TEST_F(FileSystemServiceTest, OnlyAnEmptyFolderIsRemoved) {
    EXPECT_FALSE(tmtest::await(files.deleteLocalDirectory(at("folder"))));
    EXPECT_TRUE(QFileInfo::exists(at("folder/inside")));
    EXPECT_TRUE(tmtest::await(files.deleteLocalDirectory(at(".cache"))));
    EXPECT_FALSE(QFileInfo::exists(at(".cache")));
    EXPECT_FALSE(tmtest::await(files.deleteLocalDirectory(at("file.txt"))));
    EXPECT_TRUE(QFileInfo::exists(at("file.txt")));
    // Removing a folder stays silent on success as well, unlike deleting a file.
    EXPECT_TRUE(snacks.empty());
}

TEST_F(FileSystemServiceTest, CreatingAFolderSaysWhetherItExisted) {
    EXPECT_TRUE(tmtest::await(files.createLocalFolder(at("new"))));
    EXPECT_TRUE(QFileInfo(at("new")).isDir());
    // An existing folder answers false and keeps its contents, but the user is still told, with a
    // different text from the one for success.
    EXPECT_FALSE(tmtest::await(files.createLocalFolder(at("folder"))));
    EXPECT_TRUE(QFileInfo::exists(at("folder/inside")));
    EXPECT_EQ(snacks, (decltype(snacks){{"提示", "创建成功"}, {"提示", "已经存在"}}));
    snacks.clear();
    // A missing parent, or a file in the way: refused, and the user is not told it worked.
    EXPECT_FALSE(tmtest::await(files.createLocalFolder(at("no/such"))));
    EXPECT_FALSE(tmtest::await(files.createLocalFolder(at("file.txt"))));
    EXPECT_FALSE(QFileInfo::exists(at("no")));
    EXPECT_TRUE(snacks.empty());
}

// One platform with the environment it sees. A name missing from env is an unset variable, which
// differs from one set to an empty text.
struct HomeCase {
    app::HostPlatform platform;
    std::map<std::string, QString> env;
    const char* home;
};

TEST(LocalHomeFolder, ByPlatform) {
    using P = app::HostPlatform;
    const HomeCase cases[] = {
        {P::Linux, {{"HOME", "/home/ann"}}, "/home/ann"},
        {P::Linux, {}, "/home"},
        {P::Linux, {{"HOME", ""}}, "/home"},
        {P::MacOs, {{"HOME", "/Users/ann"}}, "/Users/ann"},
        {P::MacOs, {{"UserProfile", "C:\\Users\\ann"}}, "/home"},
        {P::Windows, {{"UserProfile", "C:\\Users\\ann"}, {"HOME", "/x"}}, "C:\\Users\\ann"},
        {P::Windows, {{"HOME", "/x"}}, "C://"},
        {P::Android, {{"HOME", "/x"}}, "/sdcard"},
        {P::Other, {{"HOME", "/x"}}, ""},
    };
    for (const HomeCase& c : cases) {
        // Replaces the process environment, so a case does not depend on the machine that runs it.
        // nullopt reports an unset variable.
        const auto env = [&c](const char* name) -> std::optional<QString> {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<QString>(it->second);
        };
        EXPECT_EQ(app::homeFolderFor(c.platform, env), QString::fromUtf8(c.home)) << c.home;
    }
}

}  // namespace
