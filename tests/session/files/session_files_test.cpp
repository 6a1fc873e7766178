// The session's file part against the media plug-in's stand-in: what a peer may send on a file
// channel and in the file commands, and what this side lets in, writes and answers.
#include "app/session/files/SessionFiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "app/session/files/TransferRows.h"
#include "app/session/files/transfer/FileChunkFrame.h"
#include "app/session/media/MediaClient.h"
#include "plugins/media/media_channel.h"
#include "telmora/messenger.h"
#include "tests/support/fake_media_plugin.h"
#include "tests/support/qt_wait.h"

namespace {

using app::DataChannel;
using app::FileJobLabel;
using app::Json;
using app::PeerConnection;
using tmtest::await;
using tmtest::waitUntil;
namespace event = app::media::event;

// The picker's answer as a task that finishes without suspending. The value is copied into the
// coroutine, so a later change to nextPick does not reach an answer already given.
QCoro::Task<std::optional<app::PickedFile>> answerPick(std::optional<app::PickedFile> picked) {
    co_return picked;
}

struct SentCommand {
    QString cmd;
    Json data;
};

// Runs the real file part and media client over a fake plug-in. Events put into the plug-in play
// the peer; what this side would send, show or open is recorded in the fields below, and a test
// can change the state that the links read at any moment.
class SessionFilesTest : public testing::Test {
protected:
    SessionFilesTest() {
        app::PeerConnectionResult made =
            await(client.createPeerConnection(Json::object(), Json::object()));
        connection = made.connection;
        // Reads the files member at each call, so channels opened after another makeFiles() reach
        // the new object.
        connection->onDataChannel = [this](std::shared_ptr<DataChannel> channel) {
            files->acceptFileChannel(std::move(channel));
        };
        makeFiles();
    }

    // Builds a fresh file part with empty lists and replaces the earlier one. The links read
    // isHost and fileManagementAllowed when called, so flipping those needs no rebuild. The clock
    // advances 50 ms with each reading: the first gives 1'700'000'000'050.
    void makeFiles() {
        files = std::make_unique<app::SessionFiles>(app::SessionFilesLinks{
            .sendFileCommand =
                [this](const QString& cmd, const Json& data) {
                    commands.push_back({cmd, data});
                },
            .openFileChannel =
                [this](QString label, QString* error) {
                    return connection->createDataChannel(std::move(label), Json::object(), error);
                },
            .isHost = [this] { return isHost; },
            .allows = [this](const QString&) { return fileManagementAllowed; },
            .peerFileFacts = [] { return app::PeerFileFacts{}; },
            .showSnack = [this](const QString&, const QString& text) { snacks.push_back(text); },
            .showTransferList = [this] { ++transferListShown; },
            .nowMs = [this] { return now += 50; },
            .pickFile =
                [this] {
                    ++picks;
                    return answerPick(nextPick);
                },
            .openWithSystem =
                [this](const QString& path, bool folder) {
                    opened.push_back(folder ? "folder:" + path : path);
                },
        });
    }

    // The peer opens a file channel with this label; the app's channel for it.
    QString openPeerChannel(const QString& label) {
        // A number per channel keeps the ids apart, as closed() and peerSends() find a channel by
        // its id.
        const QString id = QStringLiteral("peer-%1").arg(++channels);
        plugin.emitEvent(connection->id(), event::dataChannel,
                         {{QStringLiteral("dataChannelId"), id},
                          {QStringLiteral("label"), label},
                          {QStringLiteral("state"), QStringLiteral("open")}});
        return id;
    }
    void peerSends(const QString& channelId, const QByteArray& message) {
        plugin.emitEvent(
            connection->id(), event::dataChannelMessage,
            {{QStringLiteral("dataChannelId"), channelId}, {QStringLiteral("binary"), message}});
    }
    // Every chunk of the bytes as the peer's sender cuts them.
    void peerSendsFile(const QString& channelId, const QString& name, const QByteArray& bytes) {
        qint64 start = 0;
        // A do loop, so an empty file still sends one chunk.
        do {
            // The room is asked again for every chunk because it depends on the offset as well as
            // on the name and size.
            const qint64 room = app::payloadCapacity(name, start, bytes.size());
            const QByteArray payload = bytes.mid(start, room);
            peerSends(channelId, app::encodeChunk(name, start, bytes.size(), payload));
            // Advances by what was really cut: the last payload may be shorter than the room.
            start += payload.size();
        } while (start < bytes.size());
    }
    bool closed(const QString& channelId) const {
        return plugin.peer(connection->id())->closedChannels.contains(channelId);
    }
    // The data of each command with this name, in sending order. The vector is a copy, so an
    // element of it must be used within the same expression.
    std::vector<Json> sent(const QString& cmd) const {
        std::vector<Json> found;
        for (const SentCommand& command : commands) {
            if (command.cmd == cmd) {
                found.push_back(command.data);
            }
        }
        return found;
    }
    static QString labelText(qint64 jobId, const QString& to, qint64 size, bool quick = false) {
        FileJobLabel label;
        label.jobId = jobId;
        label.path = QStringLiteral("/home/peer/a.txt");
        label.to = to;
        label.fileSize = size;
        label.isQuickSendFile = quick;
        return app::fileJobLabelText(label);
    }
    app::RoutedCommand command(const char* name, Json data) {
        app::RoutedCommand routed;
        routed.kind = app::CommandKind::File;
        routed.name = QString::fromUtf8(name);
        routed.data = std::move(data);
        return routed;
    }
    // Hidden names are included so that a left-over file under a dot-name is noticed as well.
    static QStringList entriesOf(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Stands first because the plug-in and the client are constructed from it.
    telmora::Messenger messenger;
    tmtest::FakeMediaPlugin plugin{messenger};
    app::MediaClient client{&messenger};
    std::shared_ptr<PeerConnection> connection;
    std::unique_ptr<app::SessionFiles> files;
    std::vector<SentCommand> commands;
    std::vector<QString> snacks;
    QTemporaryDir dir;
    bool isHost = true;
    bool fileManagementAllowed = true;
    int transferListShown = 0;
    int channels = 0;
    // Empty means the user cancelled the picker.
    std::optional<app::PickedFile> nextPick;
    int picks = 0;
    QStringList opened;
    qint64 now = 1'700'000'000'000;
};

TEST_F(SessionFilesTest, TheHostWritesAPastedFileIntoTheFolderItsLabelNamesAndReportsTheEnd) {
    const QString dest = dir.filePath(QStringLiteral("目标 folder"));
    ASSERT_TRUE(QDir().mkpath(dest));
    QByteArray bytes(3 * 16000 + 17, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        // The shifted part breaks the repetition of 256 bytes that i * 131 alone would have as a
        // char: byte 0 is 0 but byte 256 is 2. Chunks written at a wrong offset therefore show in
        // the comparison.
        bytes[i] = char((i * 131) ^ (i >> 7));
    }
    const QString name = QStringLiteral("报告 1.bin");
    const QString id = openPeerChannel(labelText(9, dest + "/" + name, bytes.size()));
    peerSendsFile(id, name, bytes);
    // The report marks the end of the write, so the file is read only after it.
    ASSERT_TRUE(waitUntil([&] { return !sent("sendFileDone").empty(); }, 10000));
    QFile arrived(dest + "/" + name);
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrived.readAll(), bytes);
    // The id comes back from the label, since the peer has to find its own job by it.
    EXPECT_EQ(sent("sendFileDone").front()["id"], 9);
    EXPECT_EQ(sent("sendFileDone").front()["totalSize"], bytes.size());
    // The job is the peer's: nothing of it enters this side's list.
    EXPECT_EQ(files->manager()->jobs()->count(), 0);
    EXPECT_EQ(files->quickSends()->count(), 0);
}

TEST_F(SessionFilesTest, WhatAPeerMayNotWriteIsRefusedWithNothingWritten) {
    const QString dest = dir.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(dest));
    struct Case {
        const char* what;
        bool host;
        bool allowed;
        QString label;
        QString chunkName;
        qint64 chunkSize;  // the header's file size
    };
    // The first two rows have a good label and a bad name in the chunk, because the name is judged
    // apart from the destination. The third promises 4 bytes in the label and 3 in the chunk. The
    // other rows fail through the label, the side or the permission, with a chunk that is in
    // order.
    const Case cases[] = {
        {"a name that climbs out", true, true, labelText(1, dest + "/x", 4), "../x", 4},
        {"a name with a folder", true, true, labelText(1, dest + "/x", 4), "sub/x", 4},
        {"a size other than the label's", true, true, labelText(1, dest + "/x", 4), "x", 3},
        {"file management off", true, false, labelText(1, dest + "/x", 4), "x", 4},
        {"a relative destination", true, true, labelText(1, "in/x", 4), "x", 4},
        {"a channel the controller never asked for", false, true, labelText(1, dest + "/x", 4), "x",
         4},
        {"a quick send to the controller", false, true, labelText(0, "", 4, true), "x", 4},
        {"a label that is not JSON", true, true, "pc2-dc", "x", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        isHost = c.host;
        fileManagementAllowed = c.allowed;
        const QString id = openPeerChannel(c.label);
        // The payload is cut to the size in the header, so in the third row the chunk with "abc"
        // agrees with itself and disagrees only with the label.
        peerSends(id, app::encodeChunk(c.chunkName, 0, c.chunkSize,
                                       QByteArray("abcd").left(int(c.chunkSize))));
        EXPECT_TRUE(waitUntil([&] { return closed(id); }));
        EXPECT_TRUE(entriesOf(dest).isEmpty()) << entriesOf(dest).join(",").toStdString();
        // "../x" would land here, one level above the destination, so the parent folder is checked
        // too: it may hold "in" and nothing else.
        EXPECT_TRUE(entriesOf(dir.path()).contains("in"));
        EXPECT_EQ(entriesOf(dir.path()).size(), 1);
    }
    EXPECT_TRUE(sent("sendFileDone").empty());
}

TEST_F(SessionFilesTest, ABytePastTheAnnouncedSizeClosesTheChannelAndLeavesNothing) {
    const QString dest = dir.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(dest));
    const QString id = openPeerChannel(labelText(2, dest + "/x", 2));
    peerSends(id, app::encodeChunk("x", 0, 2, "ab"));
    // Offset 2 in a file of 2 bytes: the valid offsets are 0 and 1.
    peerSends(id, app::encodeChunk("x", 2, 2, "c"));
    // Two outcomes are allowed, so the wait ends with whichever comes first. With an empty folder
    // the loop below checks nothing.
    EXPECT_TRUE(waitUntil([&] { return closed(id) || !sent("sendFileDone").empty(); }));
    // Either the file was complete before the stray byte came (and it stays as sent), or the
    // channel was closed: never a third byte on disk.
    for (const QString& name : entriesOf(dest)) {
        QFile file(dest + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("ab"));
    }
}

TEST_F(SessionFilesTest, TheControllerTakesTheAnswerToItsRequestIntoTheFolderItNamed) {
    isHost = false;
    const QString mine = dir.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(mine));
    // The remote pane pastes one entry into the local pane's folder.
    app::FileTransferManager& manager = *files->manager();
    app::SelectedEntries selection(false);
    app::FileEntry entry;
    entry.name = QStringLiteral("a.txt");
    entry.path = QStringLiteral("/home/peer/a.txt");
    entry.size = 5;
    selection.add(entry);
    app::TransferTarget target;
    // This folder is kept with the request and decides where the answer is written.
    target.listing.path = mine;
    manager.remotePane()->transferSelection(selection, target);
    ASSERT_EQ(sent("requestSendFiles").size(), 1u);
    // The id this side dealt out; the host repeats it in its label, and it is what ties the
    // channel to the request.
    const qint64 jobId = sent("requestSendFiles").front()["jobId"].get<qint64>();

    // The host answers with a label whose destination this side does not use.
    const QString id = openPeerChannel(labelText(jobId, "/etc/a.txt", 5));
    peerSendsFile(id, QStringLiteral("a.txt"), "hello");
    ASSERT_TRUE(waitUntil([&] { return !sent("sendFileDone").empty(); }, 10000));
    // Under the requested folder with the chunk's name, although the label said /etc/a.txt.
    QFile arrived(mine + "/a.txt");
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrived.readAll(), QByteArray("hello"));
    const auto& jobs = manager.jobs()->jobs();
    ASSERT_EQ(jobs.size(), 1);
    // As receiver, this side marks the job done itself; no report of the peer is fed in.
    EXPECT_EQ(jobs.front().state, app::JobState::Done);

    // The request is answered: a second channel for it is not let in.
    const QString again = openPeerChannel(labelText(jobId, "", 5));
    EXPECT_TRUE(waitUntil([&] { return closed(again); }));
}

TEST_F(SessionFilesTest, PeerCommandsActOnlyOnAbsolutePathsAndReportOnlyWhatHappened) {
    const QString folder = dir.filePath(QStringLiteral("list"));
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    // An empty file is enough to make sub non-empty; the temporary closes it at the end of the
    // statement.
    QFile(folder + "/sub/keep").open(QIODevice::WriteOnly);

    // None of the four is absolute, "list" included, although a folder of that name exists under
    // the test's directory.
    for (const char* path : {".", "..", "list", "a/../b"}) {
        await(files->handleCommand(
            command("requestRemoteDir", {{"path", path}, {"showHidden", false}})));
    }
    // A refused path gets no answer at all, not even an empty listing.
    EXPECT_TRUE(sent("responseRemoteDir").empty());
    await(files->handleCommand(
        command("requestRemoteDir", {{"path", folder.toStdString()}, {"showHidden", false}})));
    ASSERT_EQ(sent("responseRemoteDir").size(), 1u);
    EXPECT_EQ(sent("responseRemoteDir").front()["path"], folder.toStdString());
    // Only sub: keep lies one level deeper and the listing is not recursive.
    EXPECT_EQ(sent("responseRemoteDir").front()["entries"].size(), 1u);

    // A folder that is not empty stays, and no success is claimed.
    await(files->handleCommand(
        command("removeAllEmptyDirs", {{"path", (folder + "/sub").toStdString()}})));
    await(files->handleCommand(command("removeFile", {{"path", "sub/keep"}})));
    // Both refusals are covered: the folder stays because it holds keep, and keep stays because
    // its path was relative.
    EXPECT_TRUE(QFile::exists(folder + "/sub/keep"));
    EXPECT_TRUE(sent("fileExploreOperateSuccessfully").empty());
    await(files->handleCommand(
        command("removeFile", {{"path", (folder + "/sub/keep").toStdString()}})));
    EXPECT_FALSE(QFile::exists(folder + "/sub/keep"));
    EXPECT_EQ(sent("fileExploreOperateSuccessfully").size(), 1u);
}

TEST_F(SessionFilesTest, ThePeersSuccessEndsTheWaitOfTheDeleteFlow) {
    app::ReplyWaiter& waiter = files->manager()->jobs()->replyWaiter();
    // Nobody waits: the answer is shown and ends nothing.
    await(files->handleCommand(command("fileExploreOperateSuccessfully", Json(""))));
    EXPECT_FALSE(waiter.isPending());
    // The wait has to begin before the command arrives; the same command sent earlier ended
    // nothing and was not saved up.
    auto waiting = waiter.wait();
    ASSERT_TRUE(waiter.isPending());
    await(files->handleCommand(command("fileExploreOperateSuccessfully", Json(""))));
    const app::JsonRead<Json> reply = await(std::move(waiting));
    ASSERT_TRUE(reply) << reply.error.toStdString();
    // The command carries a text, but the wait ends with an object.
    EXPECT_TRUE(reply.value->is_object());
    EXPECT_FALSE(waiter.isPending());
}

TEST_F(SessionFilesTest, ThePeersReportsCountOnlyForJobsWhoseFilesThisSideSends) {
    // A job of this side that the peer is sending (a remote paste) and one this side sends.
    app::FileEntry entry;
    entry.name = QStringLiteral("a");
    entry.path = QStringLiteral("/home/peer/a");
    entry.size = 3;
    app::SelectedEntries remote(false);
    remote.add(entry);
    isHost = false;
    files->manager()->remotePane()->transferSelection(remote, {});
    const qint64 requested = sent("requestSendFiles").front()["jobId"].get<qint64>();

    // A complete report for an existing job, so only the job's direction can be the reason to
    // ignore it: this side receives the file and must see its end itself.
    await(files->handleCommand(
        command("sendFileDone", {{"id", requested}, {"totalSize", 3}, {"file_num", 1}})));
    EXPECT_EQ(files->manager()->jobs()->jobs().front().state, app::JobState::InProgress);
}

// What a row of the transfer list shows, as the list's delegate asks for it.
QString rowPart(const app::QuickSendList& list, int row) {
    const QModelIndex at = list.index(row);
    return app::TransferRows().part(at.data(app::QuickSendList::ReceivedRole).toBool(),
                                    at.data(app::QuickSendList::ProgressRole).toDouble(),
                                    at.data(app::QuickSendList::FailedRole).toBool(),
                                    at.data(app::QuickSendList::ToRole).toString());
}

TEST_F(SessionFilesTest, ACancelledPickSendsNothingAndAPickedFileIsSentAsASentRow) {
    for (const bool host : {false, true}) {
        // Both sides go through the same steps, each with a new file part whose list is empty; the
        // connection is kept.
        isHost = host;
        makeFiles();
        picks = 0;
        nextPick.reset();
        // The second round finds the channel of the first still listed, so channels are counted
        // from here.
        const int channelsBefore = int(plugin.peer(connection->id())->channels.size());
        files->quickSendFile();
        ASSERT_TRUE(waitUntil([&] { return picks == 1; }));
        // Nothing signals that no send will follow, so a short time is allowed for a wrong one to
        // appear.
        QTest::qWait(50);
        EXPECT_EQ(files->quickSends()->count(), 0) << "host " << host;
        EXPECT_EQ(plugin.peer(connection->id())->channels.size(), channelsBefore);

        const QString path = dir.filePath(QStringLiteral("report.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello");
        // Closing flushes the 5 bytes, the size the pick states, before the file is sent.
        file.close();
        nextPick = app::PickedFile{path, QStringLiteral("report.txt"), 5};
        files->quickSendFile();
        ASSERT_TRUE(waitUntil([&] { return files->quickSends()->count() == 1; }));
        const auto& made = plugin.peer(connection->id())->channels;
        ASSERT_EQ(made.size(), channelsBefore + 1);
        bool labelled = false;
        for (const QString& label : made) {
            // Other channels of the connection may have labels that do not parse; those leave
            // label empty and are passed over.
            const app::FileJobLabelParse parsed = app::parseFileJobLabel(label);
            if (parsed.label && parsed.label->path == path) {
                labelled = true;
                EXPECT_TRUE(parsed.label->isQuickSendFile);
                EXPECT_EQ(parsed.label->fileSize, 5);
                // A quick send carries 0 in place of a job id.
                EXPECT_EQ(parsed.label->jobId, 0);
            }
        }
        EXPECT_TRUE(labelled);
        const app::QuickSendList& list = *files->quickSends();
        // Whichever side sends, its row is a sent row: titled by the file's name, never open
        // buttons.
        EXPECT_FALSE(list.index(0).data(app::QuickSendList::ReceivedRole).toBool());
        EXPECT_EQ(
            app::TransferRows().title(list.index(0).data(app::QuickSendList::ReceivedRole).toBool(),
                                      list.index(0).data(app::QuickSendList::PathRole).toString(),
                                      list.index(0).data(app::QuickSendList::ToRole).toString()),
            QStringLiteral("report.txt"));
        EXPECT_EQ(rowPart(list, 0), QStringLiteral("progress"));
    }
}

TEST_F(SessionFilesTest, AReceivedQuickSendIsAReceivedRowThatOffersToOpenTheFile) {
    const QByteArray bytes("quick bytes");
    const QString id = openPeerChannel(labelText(0, QString(), bytes.size(), true));
    // The label alone creates the row, before the first chunk.
    ASSERT_TRUE(waitUntil([&] { return files->quickSends()->count() == 1; }));
    const app::QuickSendList& list = *files->quickSends();
    EXPECT_TRUE(list.index(0).data(app::QuickSendList::ReceivedRole).toBool());
    EXPECT_EQ(rowPart(list, 0), QStringLiteral("progress"));
    peerSendsFile(id, QStringLiteral("a.txt"), bytes);
    // The row offers to open the file only once it is complete.
    ASSERT_TRUE(waitUntil([&] { return rowPart(list, 0) == QStringLiteral("open"); }, 10000));
    const QString to = list.index(0).data(app::QuickSendList::ToRole).toString();
    // Only the ending is compared, so the receive folder and anything put before the name stay
    // open.
    EXPECT_TRUE(to.endsWith(QStringLiteral("a.txt"))) << to.toStdString();
    EXPECT_TRUE(QFile::exists(to));

    files->openWithSystem(to, true);
    files->openWithSystem(to);
    EXPECT_EQ(opened, (QStringList{"folder:" + to, to}));
}

}  // namespace
