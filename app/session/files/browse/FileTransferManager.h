// The state behind the file manager of a session: this device's pane, the peer's pane and the
// job list both share. It lives as long as the session controller, across calls.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QObject>
#include <chrono>
#include <functional>

#include "app/session/files/browse/FilePaneController.h"
#include "app/session/files/browse/TransferJobList.h"

namespace app {

// What the peer told of its files in its device information.
struct PeerFileFacts {
    QString home;  // empty when the peer sent none
    bool isWindows = false;
};

struct FileTransferManagerLinks {
    FilePaneLinks panes;
    std::function<PeerFileFacts()> peerFileFacts;
    // The panes settle this long after a reset before they open their home folders.
    std::chrono::milliseconds resetDelay = std::chrono::milliseconds(100);
    std::chrono::milliseconds replyTimeout = std::chrono::seconds(5);
};

class FileTransferManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    Q_PROPERTY(app::TransferJobList* jobs READ jobs CONSTANT)
    Q_PROPERTY(app::FilePaneController* localPane READ localPane CONSTANT)
    Q_PROPERTY(app::FilePaneController* remotePane READ remotePane CONSTANT)

public:
    FileTransferManager(FileTransferManagerLinks links, FileSystemService& files,
                        TransferIdCounter& ids, QObject* parent = nullptr);

    TransferJobList* jobs() { return &jobs_; }
    FilePaneController* localPane() { return &localPane_; }
    FilePaneController* remotePane() { return &remotePane_; }
    // This device's files, as the panes read and change them.
    FileSystemService& fileSystem() { return files_; }

    // Both panes back at their home folders with hidden entries off, the local pane first.
    QCoro::Task<> resetFilePanes();
    QCoro::Task<> resetFilePane(FilePaneController& pane);
    QCoro::Task<> refreshBothPanes();

private:
    FileTransferManagerLinks links_;
    FileSystemService& files_;
    TransferJobList jobs_;
    FilePaneController localPane_;
    FilePaneController remotePane_;
};

}  // namespace app
