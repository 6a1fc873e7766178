// One pane of the file manager: opening folders, history, sorting, deleting and pasting.
#include <gtest/gtest.h>

#include <set>

#include <QFileInfo>
#include <QSignalSpy>

#include "app/core/logging/AppLog.h"
#include "app/session/files/browse/FilePaneController.h"
#include "app/session/files/browse/TransferJobList.h"
#include "browse_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::FileEntry;
using app::FilePaneController;
using app::Json;

// Drives a local and a remote pane and records what leaves them. The local pane works on a real
// folder, while the remote one only sends commands, and the tests play the peer by passing a
// listing to applyRemoteListing. Both panes share one job list and one set of links, which append
// to the commands and started vectors. A StartedJob holds the arguments of one startFileJob call.
// Until a listing is applied the remote pane keeps its old folder, and several tests of history
// and refreshing depend on that.
struct StartedJob {
    qint64 jobId;
    QString path;
    int entryType;
    QString to;
    qint64 fileSize;
    bool showHidden;

    // Whole vectors of calls can be compared at once, so a wrong argument, a wrong order and a
    // wrong number of calls all fail the same check.
    friend bool operator==(const StartedJob&, const StartedJob&) = default;
};

// The modification time keeps its default of 0, so two entries built from the same arguments
// compare equal.
FileEntry entry(const QString& path, const QString& name, int type, qint64 size) {
    FileEntry e;
    e.path = path;
    e.name = name;
    e.entryType = type;
    e.size = size;
    return e;
}

// Builds the peer's answer. Each entry's path is "peer:" plus its name and not the folder joined
// with the name, so a test can tell whether the pane kept the peer's path or made its own.
Json remoteListing(const char* path, std::vector<std::pair<const char*, int>> names = {}) {
    Json entries = Json::array();
    for (const auto& [name, type] : names) {
        entries.push_back({{"name", name},
                           {"path", std::string("peer:") + name},
                           {"entry_type", type},
                           {"modified_time", 0},
                           {"size", 1}});
    }
    return {{"path", path}, {"id", 0}, {"entries", entries}};
}

class FilePaneTest : public tmtest::BrowseFolderTest {
protected:
    std::vector<std::pair<QString, Json>> commands;
    std::vector<StartedJob> started;
    // Members are built in the order they are declared: the job list takes the counter, and both
    // panes take the links and the job list, so these have to come first.
    app::TransferIdCounter ids;
    app::TransferJobList jobs{ids};
    app::FilePaneLinks links{
        .sendFileCommand = [this](const QString& cmd,
                                  const Json& data) { commands.emplace_back(cmd, data); },
        .startFileJob =
            [this](qint64 jobId, QString path, int entryType, QString to, qint64 fileSize,
                   bool showHidden) {
                started.push_back({jobId, path, entryType, to, fileSize, showHidden});
            },
    };
    // The first argument decides the side: true makes the pane work on this device, false on the
    // peer.
    FilePaneController local{true, links, files, jobs};
    FilePaneController remote{false, links, files, jobs};

    // The folders the remote pane asked the peer for, in order.
    QStringList requestedFolders() const {
        QStringList folders;
        for (const auto& [cmd, data] : commands) {
            // Deletions and paste requests land in the same vector and are passed over here.
            if (cmd == "requestRemoteDir") {
                folders.append(QString::fromStdString(data.at("path").get<std::string>()));
            }
        }
        return folders;
    }
    // The remote pane opens path and the peer answers with that folder.
    void openRemote(const char* path) {
        // Awaiting ends once the request is out. The folder only becomes the current one when the
        // listing is applied on the next line.
        tmtest::await(remote.openDirectory(path));
        ASSERT_TRUE(remote.applyRemoteListing(remoteListing(path)));
    }
    QStringList localNames() const {
        // Keeps the order of the listing, so one comparison checks sorting and filtering together.
        QStringList names;
        for (const FileEntry& e : local.listing().entries) {
            names.append(e.name);
        }
        return names;
    }
};

TEST_F(FilePaneTest, ALocalFolderIsShownSortedWithJoinedPaths) {
    writeFile("b.txt", "22");
    writeFile("A.txt", "1");
    makeFolder("sub");
    writeFile(".hidden", "x");
    QSignalSpy changes(&local, &FilePaneController::listingChanged);
    tmtest::await(local.openDirectory(dir.path()));
    EXPECT_EQ(local.listing().path, dir.path());
    EXPECT_EQ(localNames(), (QStringList{"sub", "A.txt", "b.txt"}));
    EXPECT_EQ(local.listing().entries[1].path, dir.path() + "/A.txt");
    // Reading and sorting the folder lead to one signal, so views do not see an unsorted state in
    // between.
    EXPECT_EQ(changes.size(), 1);
    // Opening a folder records the one being left. Before the first opening that is the empty
    // path, so history starts with an empty string.
    EXPECT_EQ(local.history(), QStringList{QString()});
}

TEST_F(FilePaneTest, AFailedOpeningKeepsTheListing) {
    writeFile("a.txt", "1");
    tmtest::await(local.openDirectory(dir.path()));
    const app::DirectoryListing before = local.listing();
    tmtest::LogCapture log(app::AppLog::logger());
    QSignalSpy changes(&local, &FilePaneController::listingChanged);
    // One path does not exist and the other is a file. Both have to fail in the same way, with one
    // error line that names the path.
    for (const QString& path : {at("missing"), at("a.txt")}) {
        tmtest::await(local.openDirectory(path));
        EXPECT_EQ(
            log.count(spdlog::level::err, "Failed to openDirectory " + path.toStdString() + ": "),
            1u);
    }
    EXPECT_EQ(local.listing(), before);
    // The spy was attached after the successful opening, so it counts signals from the failed ones
    // only.
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(FilePaneTest, HiddenNamesFollowTheToggle) {
    writeFile(".hidden", "x");
    writeFile("shown", "x");
    tmtest::await(local.openDirectory(dir.path()));
    EXPECT_EQ(localNames(), QStringList{"shown"});
    // The toggle reads the folder again by itself, with no second openDirectory call.
    tmtest::await(local.toggleHidden());
    EXPECT_TRUE(local.location().showHidden);
    EXPECT_EQ(localNames(), (QStringList{".hidden", "shown"}));
    // A file whose name starts with a dot gets type 3 where a plain file has 4. That type also
    // puts it ahead of "shown" in the order by name.
    EXPECT_EQ(local.listing().entries[0].entryType, 3);
    tmtest::await(local.toggleHidden());
    EXPECT_EQ(localNames(), QStringList{"shown"});
}

TEST_F(FilePaneTest, RemoteFoldersAreAskedForWithTheHiddenFlag) {
    tmtest::await(remote.openDirectory("/srv"));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "requestRemoteDir");
    EXPECT_EQ(commands[0].second.dump(), R"({"path":"/srv","showHidden":false})");
    EXPECT_TRUE(remote.listing().path.isEmpty());  // nothing until the peer answers
    tmtest::await(remote.toggleHidden());
    // The peer never answered for /srv, so the current folder is still empty and the refresh asks
    // for "" with the new flag.
    EXPECT_EQ(commands.back().second.dump(), R"({"path":"","showHidden":true})");
}

TEST_F(FilePaneTest, TheRemoteListingIsShownAsThePeerWroteIt) {
    QSignalSpy changes(&remote, &FilePaneController::listingChanged);
    // The names are out of order and the file comes before the folder, so any sorting on arrival
    // would show.
    ASSERT_TRUE(remote.applyRemoteListing(remoteListing("/srv", {{"z", 4}, {"a", 2}})));
    ASSERT_EQ(remote.listing().entries.size(), 2);
    EXPECT_EQ(remote.listing().entries[0].name, "z");
    EXPECT_EQ(remote.listing().entries[0].path, "peer:z");
    const app::DirectoryListing before = remote.listing();
    Json broken = remoteListing("/other", {{"x", 4}});
    broken["entries"][0].erase("size");
    // An entry without its size, a bare string and a listing without an id: each is refused as a
    // whole and leaves the shown listing and the signal count as they were.
    for (const Json& data :
         {broken, Json(""), Json{{"path", "/other"}, {"entries", Json::array()}}}) {
        EXPECT_FALSE(remote.applyRemoteListing(data)) << data.dump();
    }
    EXPECT_EQ(remote.listing(), before);
    EXPECT_EQ(changes.size(), 1);
    // The sort menu re-sorts it in place.
    QSignalSpy sortChanges(&remote, &FilePaneController::sortByChanged);
    remote.setSortOrder(app::SortBy::Size);
    // Both entries have size 1, so size does not decide here: "a" has type 2 and folders come
    // before files.
    EXPECT_EQ(remote.listing().entries[0].name, "a");
    EXPECT_EQ(remote.sortBy(), app::SortBy::Size);
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(sortChanges.size(), 1);
}

TEST_F(FilePaneTest, AWindowsPaneOpensTheSlashFormAsADrive) {
    // Both "/D:" and "/D:\" ask for "D:\". A lone "/" names no drive and stays, a path already in
    // drive form is untouched, and on a peer that is not Windows "/D:" is an ordinary path.
    const std::tuple<bool, const char*, const char*> cases[] = {
        {true, "/D:", "D:\\"},    {true, "/D:\\", "D:\\"}, {true, "/", "/"},
        {true, "C:\\x", "C:\\x"}, {false, "/D:", "/D:"},
    };
    for (const auto& [isWindows, path, asked] : cases) {
        remote.setLocation({QString(), false, isWindows});
        // Clearing first means that the check below sees this case's request alone.
        commands.clear();
        tmtest::await(remote.openDirectory(path));
        EXPECT_EQ(requestedFolders(), QStringList{QString::fromUtf8(asked)}) << path;
    }
}

TEST_F(FilePaneTest, DotRefreshesAndDotDotGoesUp) {
    openRemote("/srv/data");
    commands.clear();
    tmtest::await(remote.openDirectory("."));
    // The refresh before it has not been answered, so the pane is still in /srv/data and ".."
    // leads to /srv.
    tmtest::await(remote.openDirectory(".."));
    EXPECT_EQ(requestedFolders(), (QStringList{"/srv/data", "/srv"}));
}

TEST_F(FilePaneTest, GoingUpStopsAtRootsAndLeavesAWindowsDriveForTheDriveList) {
    // A POSIX root leads back to itself. On Windows a drive root such as "C:\" and a share such as
    // "\\srv\share" both lead to "/", and "/" stays where it is.
    const std::tuple<bool, const char*, const char*> cases[] = {
        {false, "/home/u", "/home"}, {false, "/", "/"}, {true, "C:\\Users", "C:\\"},
        {true, "C:\\", "/"},         {true, "/", "/"},  {true, "\\\\srv\\share", "/"},
    };
    for (const auto& [isWindows, current, parent] : cases) {
        remote.setLocation({QString(), false, isWindows});
        // goUp starts from the path of the shown listing, so applying one is enough to place the
        // pane, with no opening before it.
        ASSERT_TRUE(remote.applyRemoteListing(remoteListing(current)));
        commands.clear();
        tmtest::await(remote.goUp());
        EXPECT_EQ(requestedFolders(), QStringList{QString::fromUtf8(parent)}) << current;
    }
}

TEST_F(FilePaneTest, BackAfterARefreshSkipsTheCurrentFolder) {
    openRemote("/a");
    openRemote("/a/b");
    tmtest::await(remote.refreshPane());
    // Opening /a recorded "", opening /a/b recorded /a, and the refresh recorded the current /a/b.
    EXPECT_EQ(remote.history(), (QStringList{"", "/a", "/a/b"}));
    commands.clear();
    tmtest::await(remote.goBack());
    EXPECT_EQ(requestedFolders(), QStringList{"/a"});
    // The last element, /a/b, equals the current folder and is dropped without a request. Then /a
    // is taken out and asked for, which leaves the empty string. Going back records nothing
    // itself.
    EXPECT_EQ(remote.history(), QStringList{""});
    ASSERT_TRUE(remote.applyRemoteListing(remoteListing("/a")));
    // The empty first element ends the way back.
    tmtest::await(remote.goBack());
    // The call before took out the empty string and asked for nothing. This one finds the history
    // empty and must do nothing either.
    tmtest::await(remote.goBack());
    EXPECT_EQ(requestedFolders(), QStringList{"/a"});
    EXPECT_TRUE(remote.history().isEmpty());
}

TEST_F(FilePaneTest, HistoryRemembersEachFolderOnce) {
    openRemote("/a");
    tmtest::await(remote.openDirectory("/a/b"));  // not answered yet: the current folder stays
    tmtest::await(remote.openDirectory("/a/c"));
    // Both openings leave /a, since neither was answered, but it is recorded a single time.
    EXPECT_EQ(remote.history(), (QStringList{"", "/a"}));
}

TEST_F(FilePaneTest, RemoteDeletionsAreCommandsToThePeer) {
    tmtest::await(remote.removeEntry("/srv/f"));
    tmtest::await(remote.removeEmptyDirectory("/srv/d"));
    // Exactly two commands: a remote deletion does not ask for the folder again by itself.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].first, "removeFile");
    EXPECT_EQ(commands[0].second.dump(), R"({"path":"/srv/f"})");
    EXPECT_EQ(commands[1].first, "removeAllEmptyDirs");
    EXPECT_EQ(commands[1].second.dump(), R"({"path":"/srv/d"})");
}

TEST_F(FilePaneTest, LocalDeletionsRefreshThePane) {
    writeFile("f", "1");
    makeFolder("d");
    makeFolder("d/inner");
    // Visiting d/inner first puts it into the history, so the test can later see it go together
    // with its parent.
    tmtest::await(local.openDirectory(at("d/inner")));
    tmtest::await(local.openDirectory(dir.path()));
    tmtest::await(local.removeEntry(at("f")));
    EXPECT_FALSE(QFileInfo::exists(at("f")));
    EXPECT_EQ(localNames(), QStringList{"d"});
    // Deleting the file has shown one message by this point.
    EXPECT_EQ(snacks.size(), 1u);
    // A folder that is not empty stays; once empty it goes, and so does every visit below it.
    tmtest::await(local.removeEmptyDirectory(at("d")));
    EXPECT_EQ(localNames(), QStringList{"d"});
    tmtest::await(local.removeEmptyDirectory(at("d/inner")));
    tmtest::await(local.removeEmptyDirectory(at("d")));
    EXPECT_TRUE(localNames().isEmpty());
    // The visit to d/inner is gone with its folder, while the current folder, which the refresh
    // recorded, stays.
    EXPECT_FALSE(local.history().contains(at("d/inner")));
    EXPECT_TRUE(local.history().contains(dir.path()));
}

TEST_F(FilePaneTest, RemovingAFolderForgetsOnlyItsOwnVisits) {
    makeFolder("a");
    makeFolder("a/b");
    makeFolder("a/bc");
    makeFolder("x");
    makeFolder("x/a");
    makeFolder("x/a/b");
    const QString b = at("a/b");
    // Each opening records the folder left behind, so the last visit, to "a", is what gets x/a/b
    // into the history. The list is then "", a/b, a/bc and x/a/b.
    for (const QString& visit : {b, at("a/bc"), at("x/a/b"), at("a")}) {
        tmtest::await(local.openDirectory(visit));
    }
    ASSERT_TRUE(local.history().contains(b));
    tmtest::await(local.removeEmptyDirectory(b));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_FALSE(local.history().contains(b));
    // Shares the leading text "a/b" with the removed folder but is a sibling, so comparing by text
    // prefix would drop it wrongly.
    EXPECT_TRUE(local.history().contains(at("a/bc")));
    // Contains "a/b" further inside the path, which must not count as a match either.
    EXPECT_TRUE(local.history().contains(at("x/a/b")));
}

// The first location field is /home, different from the folder in the listing, so a paste that
// used it as its destination would show. The location takes the hidden flag before the Windows
// flag, the reverse of the parameters here.
app::TransferTarget targetFolder(const char* folder, bool isWindows, bool showHidden) {
    app::TransferTarget target;
    target.location = {QStringLiteral("/home"), showHidden, isWindows};
    target.listing.path = QString::fromUtf8(folder);
    return target;
}

TEST_F(FilePaneTest, ALocalPasteSendsEachFileUnderAJobOfItsOwn) {
    app::SelectedEntries selection(true);
    selection.add(entry("/l/a.txt", "a.txt", 4, 10));
    selection.add(entry("/l/b.bin", "b.bin", 4, 20));
    selection.add(entry("/l/c", "c", 4, 30));
    // The target is a Windows folder, so names are joined by its rules and not by this device's:
    // "D:\in" and "a.txt" give "D:\in\a.txt".
    local.transferSelection(selection, targetFolder("D:\\in", true, true));
    // The receiver reports each file's end under its job: a shared job would read done after
    // the first file.
    ASSERT_EQ(jobs.count(), 3);
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        // The sizes are 10, 20 and 30, so this also checks that jobs are listed in the order of
        // the selection.
        EXPECT_EQ(jobs.jobs()[i].size, 10 * (i + 1));
        ids.push_back(jobs.jobs()[i].id);
    }
    EXPECT_EQ(std::set<qint64>(ids.begin(), ids.end()).size(), 3u);
    // The last field is true because the target shows hidden names. The sending pane itself was
    // never switched to show them.
    EXPECT_EQ(started, (std::vector<StartedJob>{{ids[0], "/l/a.txt", 4, "D:\\in\\a.txt", 10, true},
                                                {ids[1], "/l/b.bin", 4, "D:\\in\\b.bin", 20, true},
                                                {ids[2], "/l/c", 4, "D:\\in\\c", 30, true}}));
    // A local paste runs through startFileJob alone and sends the peer no file command.
    EXPECT_TRUE(commands.empty());
}

TEST_F(FilePaneTest, APasteAskedForByThePeerRunsUnderThePeersJobId) {
    app::SelectedEntries selection(true);
    selection.add(entry("/l/a.txt", "a.txt", 4, 10));
    // The optional last argument is the job id chosen by the peer. With it the pane takes no id of
    // its own.
    local.transferSelection(selection, targetFolder("/in", false, false), 42);
    // The job belongs to the peer's list, so nothing is added to this one.
    EXPECT_EQ(jobs.count(), 0);
    EXPECT_EQ(started, (std::vector<StartedJob>{{42, "/l/a.txt", 4, "/in/a.txt", 10, false}}));
}

TEST_F(FilePaneTest, ARemotePasteAsksThePeerForEachFileUnderItsOwnJob) {
    app::SelectedEntries selection(false);
    selection.add(entry("/r/a", "a", 4, 1));
    selection.add(entry("/r/b", "b", 4, 2));
    selection.add(entry("/r/c", "c", 4, 3));
    // The peer is given the target folder and the name separately, unlike a local paste, which
    // passes the full joined path.
    remote.transferSelection(selection, targetFolder("/home/me", false, true));
    ASSERT_EQ(jobs.count(), 3);
    ASSERT_EQ(commands.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const FileEntry& e = selection.entries()[i];
        EXPECT_EQ(jobs.jobs()[i].size, e.size);
        EXPECT_EQ(commands[i].first, "requestSendFiles");
        // The dumped texts are compared, so the order of the keys is checked too. The job id has
        // to be the one just listed here.
        EXPECT_EQ(commands[i].second.dump(), Json({{"jobId", jobs.jobs()[i].id},
                                                   {"path", e.path.toStdString()},
                                                   {"name", e.name.toStdString()},
                                                   {"entryType", 4},
                                                   {"to", "/home/me"},
                                                   {"fileSize", e.size},
                                                   {"showHidden", true},
                                                   {"isRemoteToLocal", true}})
                                                 .dump());
    }
    EXPECT_TRUE(started.empty());
}

TEST_F(FilePaneTest, NothingTravelsFromTheWrongPaneNorAsAFolder) {
    // The flag says which side the entries are from. A pane ignores a selection from the other
    // side entirely, with no job, command or start.
    app::SelectedEntries remoteSelection(false);
    remoteSelection.add(entry("/r/a", "a", 4, 1));
    local.transferSelection(remoteSelection, targetFolder("/in", false, false));
    app::SelectedEntries localSelection(true);
    localSelection.add(entry("/l/a", "a", 4, 1));
    remote.transferSelection(localSelection, targetFolder("/in", false, false));
    EXPECT_EQ(jobs.count(), 0);
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(started.empty());

    tmtest::LogCapture log(app::AppLog::logger());
    app::SelectedEntries localFolder(true);
    localFolder.add(entry("/l/dir", "dir", 2, 4096));
    localFolder.add(entry("/l/f", "f", 4, 5));
    local.transferSelection(localFolder, targetFolder("/in", false, false));
    // The folder is logged and skipped, and the file after it still goes out: one bad entry does
    // not end the paste.
    EXPECT_EQ(log.count(spdlog::level::info, "from.isDirectory"), 1u);
    EXPECT_EQ(started.size(), 1u);  // the file only
    EXPECT_EQ(started[0].path, "/l/f");
    app::SelectedEntries remoteFolder(false);
    remoteFolder.add(entry("/r/dir", "dir", 2, 4096));
    remote.transferSelection(remoteFolder, targetFolder("/in", false, false));
    EXPECT_TRUE(commands.empty());
    // The single job is the one for /l/f above. The remote folder added neither a job nor a
    // command.
    EXPECT_EQ(jobs.count(), 1);
}

TEST(SelectedEntries, AnEntryIsKnownByItsPath) {
    app::SelectedEntries selection(true);
    FileEntry before = entry("/a", "a", 4, 1);
    ASSERT_TRUE(selection.add(before));
    // The same file after a refresh: new time and size.
    FileEntry after = before;
    after.modifiedTime = 1700000000;
    after.size = 99;
    // Time and size differ, but the path is the same, so this counts as the entry already
    // selected.
    EXPECT_TRUE(selection.contains(after));
    EXPECT_FALSE(selection.add(after));
    // The name is the same but the path is not, so this is a different entry.
    EXPECT_FALSE(selection.contains(entry("/b", "a", 4, 1)));
    // The refreshed entry removes the older one, so a selection can still be undone after the
    // listing was read again.
    EXPECT_TRUE(selection.remove(after));
    EXPECT_TRUE(selection.isEmpty());
}

TEST(SelectedEntries, HoldsNoDotNameAndNoEntryTwice) {
    app::SelectedEntries selection(true);
    QSignalSpy changes(&selection, &app::SelectedEntries::entriesChanged);
    const FileEntry a = entry("/a", "a", 4, 1);
    const FileEntry folder = entry("/d", "d", 2, 1);
    EXPECT_TRUE(selection.add(a));
    EXPECT_FALSE(selection.add(a));
    EXPECT_FALSE(selection.add(entry("/.x", ".x", 3, 1)));
    EXPECT_TRUE(selection.add(folder));
    EXPECT_EQ(selection.entries(), (QList<FileEntry>{a, folder}));
    EXPECT_TRUE(selection.remove(a));
    EXPECT_FALSE(selection.remove(a));
    EXPECT_EQ(selection.entries(), QList<FileEntry>{folder});
    selection.clear();
    EXPECT_TRUE(selection.isEmpty());
    // Adding a, adding the folder, removing a and clearing make four signals. The two refused
    // additions and the second removal send none.
    EXPECT_EQ(changes.size(), 4);
}

}  // namespace
