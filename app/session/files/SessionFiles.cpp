/*
 * Serves the peer's file commands and moves each file over a data channel of its own.
 * handleCommand lists, deletes or sends local files for the peer; startFileJob opens a channel and
 * drives a sender, while acceptFileChannel admits a channel the peer opened and drives a receiver.
 * Both directions keep their state in transfers_ under a serial, and the channel callbacks look
 * that serial up again, so a late call finds nothing instead of a dead object. sendPaneCommand
 * notes file requests in pendingRequests_ for the admission of the channels that answer them, and
 * ownOutgoingJobs_ decides which peer reports count.
 */
#include "app/session/files/SessionFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "app/core/json/JsonReads.h"
#include "app/core/logging/AppLog.h"
#include "app/session/files/FileChannelAdmission.h"
#include "app/session/files/browse/FilePathRules.h"
#include "app/session/files/transfer/ChunkedFileReceiver.h"
#include "app/session/files/transfer/ChunkedFileSender.h"
#include "app/session/files/transfer/FileChannelLink.h"
#include "app/session/files/transfer/ReceivedFileStore.h"
#include "app/session/files/transfer/TransferProgress.h"

namespace app {

// Looked up through links_.allows when the peer opens a file channel; the answer is one input of
// admitFileChannel.
const QString SessionFiles::kLocalFileManagementFlag = QStringLiteral("allowFileExplorer");

namespace {

const QString kTitle = QStringLiteral("提示");

// Free functions, not coroutine lambdas: the link's std::function may go before the send ends.
QCoro::Task<bool> sendBinaryOn(std::weak_ptr<DataChannel> weak, QByteArray bytes) {
    // The strong pointer lives in the coroutine frame, so the channel stays alive while the send
    // is suspended. A channel that is already gone gives false, the same answer as a failed send.
    const std::shared_ptr<DataChannel> channel = weak.lock();
    if (!channel) {
        co_return false;
    }
    const MediaReply sent = co_await channel->sendBinary(std::move(bytes));
    co_return bool(sent);
}

QCoro::Task<bool> sendTextOn(std::weak_ptr<DataChannel> weak, QString text) {
    const std::shared_ptr<DataChannel> channel = weak.lock();
    if (!channel) {
        co_return false;
    }
    const MediaReply sent = co_await channel->sendText(std::move(text));
    co_return bool(sent);
}

// Callers drop the returned task: a QCoro task starts at once and runs on without its handle. The
// pointer is taken by value to keep the channel alive until close ends, and may be null because
// linkFor passes the result of a lock.
QCoro::Task<> closeChannel(std::shared_ptr<DataChannel> channel) {
    if (channel) {
        co_await channel->close();
    }
}

FileChannelLink linkFor(const std::shared_ptr<DataChannel>& channel) {
    // The link holds the channel weakly, so a sender or receiver does not prolong its life; the
    // strong reference is the one in Transfer.
    std::weak_ptr<DataChannel> weak = channel;
    return FileChannelLink{
        .sendBinary = [weak](QByteArray bytes) { return sendBinaryOn(weak, std::move(bytes)); },
        .sendText = [weak](QString text) { return sendTextOn(weak, std::move(text)); },
        .close = [weak] { closeChannel(weak.lock()); },
    };
}

}  // namespace

// One file under way. addTransfer makes it with a channel only; startFileJob then sets sender, or
// acceptFileChannel sets receiver and progress. A transfer never has both a sender and a receiver,
// which is why callbacks test the one they need.
struct SessionFiles::Transfer {
    // Declared first and so released last, after the sender and the receiver are destroyed.
    std::shared_ptr<DataChannel> channel;
    std::unique_ptr<ChunkedFileSender> sender;
    std::unique_ptr<ChunkedFileReceiver> receiver;
    std::unique_ptr<TransferProgress> progress;
    // Armed for outgoing transfers only; runSender stops it.
    QTimer openTimer;
    // Keeps a sender from being started twice, and tells the open timer that there is nothing left
    // to give up.
    bool started = false;
};

SessionFiles::SessionFiles(SessionFilesLinks links, SessionFilesTiming timing, QObject* parent)
    : QObject(parent), links_(std::move(links)), timing_(timing) {
    // Disk work of the file manager and the transfers; a few at a time keep the disk busy
    // without starving the rest of the app.
    pool_.setMaxThreadCount(4);
    // Made before manager_, which is given a reference to it. Members are destroyed in reverse
    // order of declaration, so the manager also goes first.
    fileSystem_ = std::make_unique<FileSystemService>(pool_, links_.showSnack);
    FilePaneLinks paneLinks{
        .sendFileCommand = [this](const QString& cmd,
                                  const Json& data) { sendPaneCommand(cmd, data); },
        .startFileJob =
            [this](qint64 jobId, QString path, int entryType, QString to, qint64 fileSize,
                   bool showHidden) {
                FileJobLabel label;
                label.jobId = jobId;
                label.path = std::move(path);
                label.entryType = entryType;
                label.to = std::move(to);
                label.fileSize = fileSize;
                label.showHidden = showHidden;
                // true puts the job under this side's ownership, so the peer's progress and done
                // reports are applied to it.
                startFileJob(std::move(label), true);
            },
    };
    manager_ = std::make_unique<FileTransferManager>(
        FileTransferManagerLinks{.panes = std::move(paneLinks),
                                 .peerFileFacts = links_.peerFileFacts,
                                 .resetDelay = timing_.paneResetDelay,
                                 .replyTimeout = timing_.replyTimeout},
        *fileSystem_, ids_);
    quickSends_ = std::make_unique<QuickSendList>();
}

SessionFiles::~SessionFiles() {
    // A failure reported during teardown is logged, but no notice is shown.
    endingSession_ = true;
    // The transfers' callbacks point here: they go first, while everything they touch is alive.
    transfers_.clear();
    // The pool's own destructor would wait too, but only after the members declared below it, such
    // as fileSystem_, are gone. Waiting here lets running disk work end while they still exist.
    pool_.waitForDone();
}

void SessionFiles::setFileManagerOpen(bool open) {
    // The signal goes out on real changes only, so setting the same value again does not wake the
    // bindings.
    if (fileManagerOpen_ == open) {
        return;
    }
    fileManagerOpen_ = open;
    emit fileManagerOpenChanged();
}

void SessionFiles::refreshPanesIfOpen() {
    if (fileManagerOpen_) {
        manager_->refreshBothPanes();
    }
}

// ---- the file commands ----

QCoro::Task<> SessionFiles::handleCommand(RoutedCommand command) {
    const QString cmd = command.name;
    // A command without data goes on with a default Json, so the field checks of each handler
    // decide what happens. A name that matches no branch below is ignored.
    const Json data = command.data.value_or(Json());
    if (cmd == QLatin1String("requestRemoteDir")) {
        AppLog::logger().info("{}", jsonForLog(data));
        co_await sendRemoteDirListing(data);
    } else if (cmd == QLatin1String("responseRemoteDir")) {
        AppLog::logger().info("get responseRemoteDir");
        manager_->remotePane()->applyRemoteListing(data);
    } else if (cmd == QLatin1String("removeFile") || cmd == QLatin1String("removeAllEmptyDirs")) {
        AppLog::logger().info("get {}", cmd.toStdString());
        co_await removeForPeer(cmd, data);
    } else if (cmd == QLatin1String("fileExploreOperateSuccessfully")) {
        // The peer answers only a deletion it made, and names nothing: the file manager's delete
        // flow waits for this after each remote removal and knows itself which item it was.
        manager_->jobs()->replyWaiter().complete(Json::object());
        links_.showSnack(QStringLiteral("操作成功"), QStringLiteral("操作成功"));
        refreshPanesIfOpen();
    } else if (cmd == QLatin1String("requestSendFiles")) {
        AppLog::logger().debug("get requestSendFiles");
        co_await sendRequestedFile(data);
    } else if (cmd == QLatin1String("sendFileProgress") || cmd == QLatin1String("sendFileDone")) {
        AppLog::logger().info("get {}", cmd.toStdString());
        applyPeerReport(cmd, data);
    }
}

QCoro::Task<> SessionFiles::sendRemoteDirListing(Json data) {
    const JsonRead<QString> path = readText(data, "path");
    const JsonRead<bool> showHidden = readBool(data, "showHidden");
    if (!path || !showHidden) {
        AppLog::logger().warn("requestRemoteDir dropped: {}",
                              (path ? showHidden.error : path.error).toStdString());
        co_return;
    }
    // The path comes from the peer, so it is checked against this device's path style before the
    // disk is touched.
    if (!isAcceptablePeerPath(*path.value, localPathStyle(), true)) {
        AppLog::logger().warn("requestRemoteDir dropped: not an absolute folder path");
        co_return;
    }
    // This object may be destroyed while the listing is awaited. The QPointer turns null then, and
    // nothing of this may be used after the co_await until it has been checked.
    QPointer<SessionFiles> self(this);
    const JsonRead<Json> listing =
        co_await fileSystem_->listLocalDirectory(*path.value, *showHidden.value);
    if (!self) {
        co_return;
    }
    if (!listing) {
        // The peer's pane keeps what it shows.
        AppLog::logger().warn("requestRemoteDir: {}", listing.error.toStdString());
        co_return;
    }
    links_.sendFileCommand(QStringLiteral("responseRemoteDir"), *listing.value);
}

QCoro::Task<> SessionFiles::removeForPeer(QString cmd, Json data) {
    const JsonRead<QString> path = readText(data, "path");
    if (!path || !isAcceptablePeerPath(*path.value, localPathStyle())) {
        AppLog::logger().warn("{} dropped: not an absolute path", cmd.toStdString());
        co_return;
    }
    QPointer<SessionFiles> self(this);
    bool removed = false;
    // handleCommand passes just two names here, so the else branch is removeAllEmptyDirs.
    if (cmd == QLatin1String("removeFile")) {
        removed = co_await fileSystem_->deleteLocalFile(*path.value);
    } else {
        removed = co_await fileSystem_->deleteLocalDirectory(*path.value);
    }
    // links_ belongs to this object, so the answer can be sent only if the object outlived the
    // deletion.
    if (!self) {
        co_return;
    }
    // Only what happened is reported: a refused deletion gets no success answer.
    if (removed) {
        links_.sendFileCommand(QStringLiteral("fileExploreOperateSuccessfully"), Json(""));
    } else {
        AppLog::logger().warn("{} {} failed", cmd.toStdString(), path.value->toStdString());
    }
}

QCoro::Task<> SessionFiles::sendRequestedFile(Json data) {
    const JsonRead<qint64> jobId = readInteger(data, "jobId");
    const JsonRead<QString> path = readText(data, "path");
    const JsonRead<QString> name = readText(data, "name");
    const JsonRead<qint64> entryType = readInteger(data, "entryType");
    const JsonRead<QString> to = readText(data, "to");
    const JsonRead<bool> showHidden = readBool(data, "showHidden");
    // The first unreadable field drops the request before any value is dereferenced. showHidden is
    // left out on purpose: it is optional and falls back to false below.
    for (const QString* error :
         {&jobId.error, &path.error, &name.error, &entryType.error, &to.error}) {
        if (!error->isEmpty()) {
            AppLog::logger().warn("requestSendFiles dropped: {}", error->toStdString());
            co_return;
        }
    }
    // Names that begin with "." are never picked, and folders are not sent.
    if (*entryType.value == 3 || *entryType.value == 2) {
        AppLog::logger().info("requestSendFiles: entry type {} is not sent", *entryType.value);
        co_return;
    }
    if (!isAcceptablePeerPath(*path.value, localPathStyle())) {
        AppLog::logger().warn("requestSendFiles dropped: not an absolute file path");
        co_return;
    }
    FileJobLabel label;
    label.jobId = *jobId.value;
    label.path = *path.value;
    label.entryType = int(*entryType.value);
    // The target is joined by POSIX rules whatever the style of this device, unlike the source
    // path, which is checked by the local style.
    label.to = joinPath(PathStyle::Posix, *to.value, *name.value);
    // The size the receiver checks the chunks against is the file's own, not what the peer
    // last saw of it.
    label.fileSize = QFileInfo(*path.value).size();
    label.showHidden = showHidden ? *showHidden.value : false;
    // false because the job is in the peer's list: its id must not enter ownOutgoingJobs_, where
    // it could be mistaken for a job of this side with the same number.
    co_await startFileJob(std::move(label), false);
}

void SessionFiles::applyPeerReport(const QString& cmd, const Json& data) {
    const JsonRead<qint64> id = readInteger(data, "id");
    // Ids are per device: a report counts only for a job whose file this side is sending.
    if (!id || !ownOutgoingJobs_.contains(*id.value)) {
        AppLog::logger().debug("{} for no job of this side", cmd.toStdString());
        return;
    }
    // The reference is taken after the ownership check, so a report with a foreign or unreadable
    // id never touches the job list.
    TransferJobList& jobs = *manager_->jobs();
    if (cmd == QLatin1String("sendFileProgress")) {
        jobs.tryUpdateJobProgress(data);
        return;
    }
    // The id is forgotten only when the list accepted the report. From then on further reports for
    // this id stop at the check above.
    if (jobs.markJobDone(data)) {
        ownOutgoingJobs_.erase(*id.value);
    }
    // A report without a readable isQuickSendFile counts as an ordinary job and refreshes the
    // panes.
    const JsonRead<bool> quick = readBool(data, "isQuickSendFile");
    if (!(quick && *quick.value)) {
        refreshPanesIfOpen();
    }
}

void SessionFiles::sendPaneCommand(const QString& cmd, const Json& data) {
    // The request is noted before the command leaves, so the answering channel cannot arrive ahead
    // of its entry. A repeated job id overwrites the folder noted earlier. A request lacking jobId
    // or to is still sent, but not noted.
    if (cmd == QLatin1String("requestSendFiles")) {
        const JsonRead<qint64> jobId = readInteger(data, "jobId");
        const JsonRead<QString> to = readText(data, "to");
        if (jobId && to) {
            pendingRequests_[*jobId.value] = *to.value;
        }
    }
    links_.sendFileCommand(cmd, data);
}

// ---- transfers ----

quint64 SessionFiles::addTransfer(std::shared_ptr<DataChannel> channel) {
    // Serials start at 1 and are not reused. Job ids could not serve as keys: each device counts
    // its own, and quick sends all carry 0.
    const quint64 serial = ++nextSerial_;
    auto entry = std::make_unique<Transfer>();
    entry->channel = std::move(channel);
    transfers_.emplace(serial, std::move(entry));
    return serial;
}

// The pointer is good only until the entry is erased, so callbacks keep the serial and ask again
// each time. Null means the transfer has been dropped.
SessionFiles::Transfer* SessionFiles::transfer(quint64 serial) {
    const auto it = transfers_.find(serial);
    return it == transfers_.end() ? nullptr : it->second.get();
}

void SessionFiles::dropTransfer(quint64 serial) {
    // The request to drop comes from inside the sender's or receiver's own onFinished. Erasing the
    // entry there would destroy the object and the callback that are still running, so it waits
    // for the event loop. With this as context, the timer does not fire once the object is gone.
    QTimer::singleShot(0, this, [this, serial] {
        const auto it = transfers_.find(serial);
        // Dropping the same serial twice is harmless: the second call finds no entry.
        if (it == transfers_.end()) {
            return;
        }
        // Taken out of the map first, so a lookup made while the transfer is being destroyed
        // already finds nothing. The transfer itself dies at the end of this lambda, after its
        // channel callbacks are cleared.
        std::unique_ptr<Transfer> done = std::move(it->second);
        transfers_.erase(it);
        if (done->channel) {
            // Nothing more of the channel reaches a transfer that is gone.
            done->channel->onText = nullptr;
            done->channel->onBinary = nullptr;
            done->channel->onStateChange = nullptr;
        }
    });
}

void SessionFiles::transferFailed(const QString& what, const QString& error) {
    AppLog::logger().warn("{}: {}", what.toStdString(), error.toStdString());
    if (!endingSession_) {
        links_.showSnack(kTitle, QStringLiteral("%1: %2").arg(what, error));
    }
}

QCoro::Task<> SessionFiles::startFileJob(FileJobLabel label, bool ownJob) {
    QPointer<SessionFiles> self(this);
    // Lives in the coroutine frame, so the address handed to openFileChannel stays valid while the
    // call is suspended.
    QString error;
    const std::shared_ptr<DataChannel> channel =
        co_await links_.openFileChannel(fileJobLabelText(label), &error);
    if (!self) {
        co_return;
    }
    if (!channel) {
        AppLog::logger().error("发生错误 {}", error.toStdString());
        transferFailed(QStringLiteral("文件发送失败"), label.path);
        co_return;
    }
    const bool quick = label.isQuickSendFile;
    // Index of the row in the quick send list, or -1 for an ordinary job. The list is touched only
    // under quick, so -1 reaches nothing but the log.
    const int record =
        quick
            ? quickSends_->append(
                  quickSendRecordJson(label, QDateTime::fromMSecsSinceEpoch(links_.nowMs())), false)
            : -1;
    // Registered before the sender can start, so the peer's first report already finds the id.
    if (ownJob) {
        ownOutgoingJobs_.insert(label.jobId);
    }
    const quint64 serial = addTransfer(channel);
    // The reference stays valid as other transfers come and go, because the map holds a pointer to
    // each entry.
    Transfer& entry = *transfer(serial);
    entry.sender = std::make_unique<ChunkedFileSender>(label.path, linkFor(channel), pool_);
    // Logged at whole percents: a line for each acknowledgement cost the thread that answers
    // the peer more than the acknowledgement itself.
    entry.sender->onProgress = [this, quick, record, loggedPercent = qint64(-1)](
                                   qint64 sent, qint64 total) mutable {
        // Whole percent, rounded down: 512 of 2048 bytes gives 51200 / 2048 = 25. An empty file
        // counts as 100, which also avoids dividing by zero.
        const qint64 percent = total > 0 ? sent * 100 / total : 100;
        // loggedPercent starts at -1, so 0 percent is logged as well. With a total of 100000, 3000
        // and 3500 both give 3 and make one line.
        if (percent != loggedPercent) {
            loggedPercent = percent;
            AppLog::logger().debug("{}, {}, {}", sent, total, record);
        }
        if (quick) {
            quickSends_->setProgress(record, total > 0 ? double(sent) / double(total) : 1.0);
        }
    };
    // Copied for the callbacks, which outlive this coroutine and its label.
    const QString path = label.path;
    const qint64 jobId = label.jobId;
    entry.sender->onFinished = [this, serial, quick, record, path, ownJob,
                                jobId](const FileSendResult& result) {
        // Success does not mark an own job done here: that waits for the peer's sendFileDone,
        // handled in applyPeerReport.
        if (result.outcome == FileSendResult::Outcome::Done) {
            if (quick) {
                quickSends_->setProgress(record, 1.0);
            }
        } else {
            if (quick) {
                quickSends_->setFailed(record);
            }
            if (ownJob) {
                manager_->jobs()->markJobFailed(jobId);
                // After a failure, late reports from the peer must not revive the job, so its id
                // is no longer accepted.
                ownOutgoingJobs_.erase(jobId);
            }
            transferFailed(QStringLiteral("文件发送失败"),
                           result.outcome == FileSendResult::Outcome::Missing
                               ? path
                               : QStringLiteral("%1 (%2)").arg(path, result.reason));
        }
        dropTransfer(serial);
    };
    // Text from the peer goes to the sender; after the transfer is dropped the lookup gives null
    // and the message is ignored.
    channel->onText = [this, serial](const QString& text) {
        if (Transfer* active = transfer(serial); active && active->sender) {
            active->sender->handleText(text);
        }
    };
    channel->onStateChange = [this, serial](DataChannelState state) {
        Transfer* active = transfer(serial);
        if (!active || !active->sender) {
            return;
        }
        if (state == DataChannelState::Open) {
            AppLog::logger().info("onDataChannelState opened");
            runSender(serial);
        } else if (state == DataChannelState::Closed) {
            active->sender->channelClosed();
        }
    };
    // Sending starts once the channel is open; a channel that never opens is given up.
    entry.openTimer.setSingleShot(true);
    QObject::connect(&entry.openTimer, &QTimer::timeout, this, [this, serial] {
        Transfer* active = transfer(serial);
        // A timeout that fires after the start does nothing. Otherwise the sender is told directly
        // that the channel is closed, without waiting for a state change that might not come.
        if (active && !active->started && active->sender) {
            if (active->channel) {
                closeChannel(active->channel);
            }
            active->sender->channelClosed();
        }
    });
    // Armed before the state check below, so that runSender can stop it when the channel is open
    // already.
    entry.openTimer.start(timing_.channelOpenTimeout);
    // A channel that opened before onStateChange was set will not announce it again, so the state
    // is read once here. If both paths fire, runSender lets only the first through.
    if (channel->state() == DataChannelState::Open) {
        runSender(serial);
    }
}

void SessionFiles::runSender(quint64 serial) {
    Transfer* active = transfer(serial);
    if (!active || active->started || !active->sender) {
        return;
    }
    // Set before start, so a state change that arrives during the call cannot start the sender
    // again.
    active->started = true;
    active->openTimer.stop();
    AppLog::logger().info("SENDER: Create connection");
    active->sender->start();
}

void SessionFiles::quickSendFile() {
    AppLog::logger().debug("quickSendFile: picking a file");
    pickAndQuickSend();
}

QCoro::Task<> SessionFiles::pickAndQuickSend() {
    QPointer<SessionFiles> self(this);
    // Awaited as a named local: GCC 12 can destroy a temporary inside co_await twice.
    QCoro::Task<std::optional<PickedFile>> picking = links_.pickFile();
    const std::optional<PickedFile> picked = co_await std::move(picking);
    // Ends quietly when the user cancelled, or when this object went away while the picker was
    // open.
    if (!self || !picked) {
        co_return;
    }
    AppLog::logger().info("{}", picked->name.toStdString());
    quickSend(picked->path, picked->size);
}

void SessionFiles::quickSendFile(const QString& path) {
    const QFileInfo file(path);
    // An empty path, a folder or a missing file is ignored without a notice.
    if (path.isEmpty() || !file.isFile()) {
        return;
    }
    AppLog::logger().info("{}", file.fileName().toStdString());
    quickSend(file.absoluteFilePath(), file.size());
}

void SessionFiles::quickSend(const QString& path, qint64 size) {
    FileJobLabel label;
    // Quick sends share this id, so they are tracked by their list row and told apart by
    // isQuickSendFile. startFileJob gets ownJob false below, which keeps the id out of
    // ownOutgoingJobs_.
    label.jobId = 0;
    label.path = path;
    label.entryType = 4;
    label.fileSize = size;
    label.showHidden = true;
    label.isQuickSendFile = true;
    startFileJob(std::move(label), false);
}

void SessionFiles::openWithSystem(const QString& path, bool folder) {
    links_.openWithSystem(path, folder);
}

void SessionFiles::acceptFileChannel(std::shared_ptr<DataChannel> channel) {
    const FileJobLabelParse parsed = parseFileJobLabel(channel->label());
    // The channel's label is the only description of the file, so a channel whose label cannot be
    // parsed is closed before any state is made for it.
    if (!parsed.label) {
        AppLog::logger().warn("file channel refused: {}", parsed.error.toStdString());
        closeChannel(channel);
        return;
    }
    const FileJobLabel& label = *parsed.label;
    // Admission weighs the label against this side's role, the permission flag and the requests
    // still waiting. It also decides the target folder and whether the job is one of this side's
    // own.
    const FileChannelAdmission admission =
        admitFileChannel(label, links_.isHost(), links_.allows(kLocalFileManagementFlag),
                         pendingRequests_, localPathStyle());
    if (!admission.accepted) {
        AppLog::logger().warn("file channel refused: {}", admission.refusal.toStdString());
        closeChannel(channel);
        return;
    }
    if (admission.ownsJob) {
        // A request is used up by the first channel that answers it; a second channel with the
        // same job id no longer finds it.
        pendingRequests_.erase(label.jobId);
    }
    // Read once, so the list record and the progress tracker start from the same moment.
    const qint64 now = links_.nowMs();
    Json record = receivedTransferRecordJson(label, QDateTime::fromMSecsSinceEpoch(now));
    const bool quick = label.isQuickSendFile;
    if (quick) {
        // A provisional place: the receive folder plus the last component of the peer's path,
        // split by POSIX rules. onFinished replaces it with the real final path.
        record["to"] = (ReceivedFileStore::receiveFolderPath() +
                        lastPathComponent(PathStyle::Posix, label.path))
                           .toStdString();
    }
    AppLog::logger().info("{}", jsonForLog(record));
    int index = -1;
    if (quick) {
        index = quickSends_->append(record, true);
        AppLog::logger().info("fileTransferListIndex: {}", index);
        if (links_.isHost()) {
            links_.showTransferList();
        }
    }
    const quint64 serial = addTransfer(channel);
    Transfer& entry = *transfer(serial);
    // An incoming channel needs no sender start and no open timer.
    entry.started = true;
    entry.progress = std::make_unique<TransferProgress>(label.jobId, label.fileSize, quick, now);
    entry.receiver = std::make_unique<ChunkedFileReceiver>(linkFor(channel), label.fileSize,
                                                           admission.targetFolder, pool_);
    const bool ownsJob = admission.ownsJob;
    // Carries out what TransferProgress decided and is copied into both receiver callbacks. The
    // same Json goes to the peer and, for an own job, to the local list, so both sides show equal
    // figures. A decision may hold a progress command, a done command, both or neither.
    const auto apply = [this, quick, index, ownsJob](const TransferProgressDecision& decision) {
        if (quick) {
            quickSends_->setProgress(index, decision.progress);
        }
        if (decision.progressCommand) {
            links_.sendFileCommand(QStringLiteral("sendFileProgress"), *decision.progressCommand);
            if (ownsJob) {
                manager_->jobs()->tryUpdateJobProgress(*decision.progressCommand);
            }
        }
        if (decision.doneCommand) {
            links_.sendFileCommand(QStringLiteral("sendFileDone"), *decision.doneCommand);
            if (ownsJob) {
                manager_->jobs()->markJobDone(*decision.doneCommand);
            }
            refreshPanesIfOpen();
        }
    };
    entry.receiver->onProgress = [this, serial, apply](qint64 received, qint64 total) {
        if (Transfer* active = transfer(serial); active && active->progress) {
            apply(active->progress->chunkArrived(received, total, links_.nowMs()));
        }
    };
    // label refers into parsed, which ends with this function, so the callbacks get copies.
    const qint64 fileSize = label.fileSize;
    const qint64 jobId = label.jobId;
    entry.receiver->onFinished = [this, serial, apply, quick, index, fileSize, ownsJob,
                                  jobId](const FileReceiveResult& result) {
        Transfer* active = transfer(serial);
        if (result.ok) {
            AppLog::logger().info("RECEIVER: File received and copied to: {}",
                                  result.finalPath.toStdString());
            if (quick) {
                // Set before the final progress is applied, so the row names the real file by the
                // time it reads as finished.
                quickSends_->setTo(index, result.finalPath);
            }
            if (active && active->progress) {
                // Completion goes through the same path as the chunks, which is how the peer gets
                // its sendFileDone.
                apply(active->progress->completed(fileSize, links_.nowMs()));
            }
        } else {
            if (quick) {
                quickSends_->setFailed(index);
            }
            if (ownsJob) {
                manager_->jobs()->markJobFailed(jobId);
            }
            // A complete file that could not be moved is where the user can still find it.
            transferFailed(QStringLiteral("文件接收失败"),
                           result.tempPath.isEmpty()
                               ? result.error
                               : QStringLiteral("%1 (%2)").arg(result.tempPath, result.error));
        }
        dropTransfer(serial);
    };
    channel->onBinary = [this, serial](const QByteArray& message) {
        if (Transfer* active = transfer(serial); active && active->receiver) {
            active->receiver->handleMessage(message);
        }
    };
    channel->onStateChange = [this, serial](DataChannelState state) {
        // The receiver only waits for messages, so opening needs no action; closing must reach it
        // so that it can end.
        if (state != DataChannelState::Closed) {
            return;
        }
        if (Transfer* active = transfer(serial); active && active->receiver) {
            active->receiver->channelClosed();
        }
    };
}

void SessionFiles::endSession() {
    // Without their entries, channels that come later can no longer pass as answers to the old
    // session's requests.
    pendingRequests_.clear();
    endingSession_ = true;
    // Each cut transfer reports its end and is dropped; the channels go with the connection.
    std::vector<quint64> serials;
    // The serials are copied first, because the calls below run callbacks and no iterator into
    // transfers_ should be held meanwhile.
    for (const auto& [serial, entry] : transfers_) {
        serials.push_back(serial);
    }
    for (quint64 serial : serials) {
        Transfer* active = transfer(serial);
        if (!active) {
            continue;
        }
        if (active->sender) {
            active->sender->channelClosed();
        }
        if (active->receiver) {
            active->receiver->channelClosed();
        }
    }
    // Lowered again so that failures in a later session show their notice.
    endingSession_ = false;
}

}  // namespace app
