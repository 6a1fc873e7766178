// The manager of a session's two panes and their shared job list.
#include <gtest/gtest.h>

#include "app/session/files/browse/FileTransferManager.h"
#include "browse_fixture.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_home.h"

namespace {

using app::Json;

// Both panes' outgoing traffic is caught here: commands to the peer land in a list, and a started
// file job only raises a counter, so no session is needed.
class FileTransferManagerTest : public tmtest::BrowseFolderTest {
protected:
    std::vector<std::pair<QString, Json>> commands;
    int startedJobs = 0;
    // Read at each call of peerFileFacts, so a test can change it after the manager is built.
    app::PeerFileFacts peer{QStringLiteral("C:\\Users\\peer"), true};
    // Declared ahead of the manager, whose constructor takes it: members are built in this order.
    app::TransferIdCounter ids;
    app::FileTransferManager manager{
        app::FileTransferManagerLinks{
            .panes = {
                .sendFileCommand = [this](const QString& cmd,
                                          const Json& data) { commands.emplace_back(cmd, data); },
                .startFileJob = [this](qint64, QString, int, QString, qint64,
                                       bool) { ++startedJobs; },
            },
            .peerFileFacts = [this] { return peer; },
            .resetDelay = std::chrono::milliseconds(0),
        },
        files, ids};
};

TEST_F(FileTransferManagerTest, AResetOpensBothHomeFoldersWithHiddenNamesOff) {
    app::FilePaneController& local = *manager.localPane();
    app::FilePaneController& remote = *manager.remotePane();
    // Starts from a location that differs from the expected one in all three values, so a reset
    // that skips one is noticed.
    local.setLocation({QStringLiteral("/elsewhere"), true, true});
    tmtest::await(manager.resetFilePanes());

    EXPECT_EQ(local.location(), (app::FilePaneLocation{tmtest::tempHome(), false, false}));
    EXPECT_EQ(local.listing().path, tmtest::tempHome());
    EXPECT_EQ(remote.location(), (app::FilePaneLocation{peer.home, false, true}));
    // Only the remote pane needs a command; the local folder is read directly, which its listing
    // above shows.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "requestRemoteDir");
    EXPECT_EQ(commands[0].second.dump(), R"({"path":"C:\\Users\\peer","showHidden":false})");
}

TEST_F(FileTransferManagerTest, APeerWithoutAHomeIsAskedForItsOwn) {
    peer = {};
    tmtest::await(manager.resetFilePane(*manager.remotePane()));
    EXPECT_EQ(manager.remotePane()->location(), app::FilePaneLocation{});
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].second.dump(), R"({"path":"","showHidden":false})");
}

TEST_F(FileTransferManagerTest, RefreshReadsTheLocalFolderAgainAndAsksThePeerAgain) {
    tmtest::await(manager.localPane()->openDirectory(dir.path()));
    // Puts the remote pane at /srv without sending anything, so the one command counted below
    // comes from the refresh.
    ASSERT_TRUE(manager.remotePane()->applyRemoteListing(
        {{"path", "/srv"}, {"id", 0}, {"entries", Json::array()}}));
    // Written after the folder was opened, so it appears only if the refresh reads the disk again.
    writeFile("new.txt", "1");
    tmtest::await(manager.refreshBothPanes());
    ASSERT_EQ(manager.localPane()->listing().entries.size(), 1);
    EXPECT_EQ(manager.localPane()->listing().entries[0].name, "new.txt");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].second.dump(), R"({"path":"/srv","showHidden":false})");
}

TEST_F(FileTransferManagerTest, BothPanesShareTheJobList) {
    app::SelectedEntries local(true);
    app::FileEntry file;
    file.path = QStringLiteral("/l/a");
    file.name = QStringLiteral("a");
    local.add(file);
    manager.localPane()->transferSelection(local, {});
    app::SelectedEntries remote(false);
    remote.add(file);
    manager.remotePane()->transferSelection(remote, {});
    ASSERT_EQ(manager.jobs()->count(), 2);
    EXPECT_EQ(manager.jobs()->jobs()[1].id, 2);
    // Both selections take an id from the shared counter, 1 and 2, but only the local one starts a
    // job here; the remote one has to be sent by the peer.
    EXPECT_EQ(startedJobs, 1);
}

}  // namespace
