// The session's file feature: the file manager's state, the file commands of both sides, and the
// files that travel on data channels of their own, sent and received. The orchestrator makes it,
// registers handleCommand for the file commands and hands it every data channel the peer opens
// that is not the control channel.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/core/platform/FilePicker.h"
#include "app/session/commands/CommandRoutes.h"
#include "app/session/files/QuickSendList.h"
#include "app/session/files/browse/FileSystemService.h"
#include "app/session/files/browse/FileTransferManager.h"
#include "app/session/files/transfer/FileJobLabel.h"
#include "app/session/media/DataChannel.h"

namespace app {

class ChunkedFileReceiver;
class ChunkedFileSender;
class TransferProgress;

// Every link is required.
struct SessionFilesLinks {
    // A "file" command to the peer.
    std::function<void(const QString& cmd, const Json& data)> sendFileCommand;
    // A new data channel with this label on the session's peer connection; nothing without a
    // session or when the connection refused it (with the reason in *error).
    std::function<QCoro::Task<std::shared_ptr<DataChannel>>(QString label, QString* error)>
        openFileChannel;
    // This side is the host of the current session.
    std::function<bool()> isHost;
    // This device's permission flag is on (asks nobody).
    std::function<bool(const QString& flag)> allows;
    // The peer's home folder and path rules, from its device information.
    std::function<PeerFileFacts()> peerFileFacts;
    // A notice to this device's user.
    std::function<void(const QString& title, const QString& text)> showSnack;
    // Shows the transfer list (a quick send arrived on the host).
    std::function<void()> showTransferList;
    // Milliseconds since the epoch.
    std::function<qint64()> nowMs;
    // The user picks one file of this device (nothing when cancelled).
    std::function<QCoro::Task<std::optional<PickedFile>>()> pickFile;
    // The desktop opens the file, or with folder the folder that holds it.
    std::function<void(const QString& path, bool folder)> openWithSystem;
};

struct SessionFilesTiming {
    // A file channel that is not open this long after it was made is given up.
    std::chrono::milliseconds channelOpenTimeout = std::chrono::seconds(10);
    std::chrono::milliseconds paneResetDelay = std::chrono::milliseconds(100);
    std::chrono::milliseconds replyTimeout = std::chrono::seconds(5);
};

class SessionFiles : public QObject {
    Q_OBJECT
    Q_PROPERTY(app::FileTransferManager* manager READ manager CONSTANT)
    Q_PROPERTY(app::QuickSendList* quickSends READ quickSends CONSTANT)
    Q_PROPERTY(bool fileManagerOpen READ fileManagerOpen WRITE setFileManagerOpen NOTIFY
                   fileManagerOpenChanged)
public:
    static const QString kLocalFileManagementFlag;

    explicit SessionFiles(SessionFilesLinks links, SessionFilesTiming timing = {},
                          QObject* parent = nullptr);
    ~SessionFiles() override;

    FileTransferManager* manager() const { return manager_.get(); }
    QuickSendList* quickSends() const { return quickSends_.get(); }

    // The file manager page is shown: finished transfers and deletions refresh its panes.
    bool fileManagerOpen() const { return fileManagerOpen_; }
    void setFileManagerOpen(bool open);

    // One "file" command from the peer (the dispatcher has applied the role and the gate).
    QCoro::Task<> handleCommand(RoutedCommand command);
    // A data channel the peer opened that is not the control channel: a file for this side.
    void acceptFileChannel(std::shared_ptr<DataChannel> channel);

    // Sends one file on a channel of its own. ownJob: the job is in this side's list (a paste
    // this side started), so the peer's reports on it apply here.
    QCoro::Task<> startFileJob(FileJobLabel label, bool ownJob);
    // Quick send of one file of this device to the peer's receive folder: the file the user
    // picks, or the one named.
    Q_INVOKABLE void quickSendFile();
    Q_INVOKABLE void quickSendFile(const QString& path);
    // A received file, or with folder the folder it is in, opened by the desktop.
    Q_INVOKABLE void openWithSystem(const QString& path, bool folder = false);

    // The session ended: requests not answered are forgotten and transfers under way are cut
    // (their temporary files removed). The job list and the quick sends stay.
    void endSession();

signals:
    void fileManagerOpenChanged();

private:
    struct Transfer;

    QCoro::Task<> pickAndQuickSend();
    void quickSend(const QString& path, qint64 size);

    QCoro::Task<> sendRemoteDirListing(Json data);
    QCoro::Task<> removeForPeer(QString cmd, Json data);
    QCoro::Task<> sendRequestedFile(Json data);
    void applyPeerReport(const QString& cmd, const Json& data);
    // What the file manager's panes send: a file request is remembered, so that only its
    // answer is let in.
    void sendPaneCommand(const QString& cmd, const Json& data);
    void refreshPanesIfOpen();

    quint64 addTransfer(std::shared_ptr<DataChannel> channel);
    Transfer* transfer(quint64 serial);
    // Drops a finished transfer once the call that reported it has returned.
    void dropTransfer(quint64 serial);
    void runSender(quint64 serial);
    void transferFailed(const QString& what, const QString& error);

    SessionFilesLinks links_;
    SessionFilesTiming timing_;
    QThreadPool pool_;
    std::unique_ptr<FileSystemService> fileSystem_;
    TransferIdCounter ids_;
    std::unique_ptr<FileTransferManager> manager_;
    std::unique_ptr<QuickSendList> quickSends_;
    bool fileManagerOpen_ = false;
    // File requests this side sent and no channel answered yet: job id -> the folder named.
    std::map<qint64, QString> pendingRequests_;
    // Jobs of this side whose files this side sends: the peer reports on these.
    std::set<qint64> ownOutgoingJobs_;
    std::map<quint64, std::unique_ptr<Transfer>> transfers_;
    quint64 nextSerial_ = 0;
    bool endingSession_ = false;
};

}  // namespace app
