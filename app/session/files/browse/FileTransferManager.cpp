/*
 * Builds the two file panes around one job list and reloads them one after the other, checking
 * after each suspension that the object it goes on with still exists.
 */
#include "app/session/files/browse/FileTransferManager.h"

#include <qcoro/qcorotimer.h>
#include <QPointer>

#include "app/session/files/browse/FileSystemService.h"

namespace app {

// The initializers read links_, not links, which has been moved from by then; jobs_ is declared
// before the panes because both are built with it.
FileTransferManager::FileTransferManager(FileTransferManagerLinks links, FileSystemService& files,
                                         TransferIdCounter& ids, QObject* parent)
    : QObject(parent),
      links_(std::move(links)),
      files_(files),
      jobs_(ids, links_.replyTimeout),
      localPane_(true, links_.panes, files, jobs_),
      remotePane_(false, links_.panes, files, jobs_) {}

QCoro::Task<> FileTransferManager::resetFilePanes() {
    QPointer<FileTransferManager> self(this);
    co_await resetFilePane(localPane_);
    if (self) {
        co_await self->resetFilePane(self->remotePane_);
    }
}

QCoro::Task<> FileTransferManager::resetFilePane(FilePaneController& pane) {
    FilePaneLocation location;
    if (pane.isLocal()) {
        location.homePath = FileSystemService::localHomeFolder();
        location.isWindows = localPathStyle() == PathStyle::Windows;
    } else {
        const PeerFileFacts peer = links_.peerFileFacts();
        location.homePath = peer.home;
        location.isWindows = peer.isWindows;
    }
    pane.setLocation(location);
    // The pane may be destroyed during the sleep, so only guarded is used after it; location lives
    // in the coroutine's own frame.
    QPointer<FilePaneController> guarded(&pane);
    if (links_.resetDelay.count() > 0) {
        co_await QCoro::sleepFor(links_.resetDelay);
    }
    if (guarded) {
        co_await guarded->openDirectory(location.homePath);
    }
}

QCoro::Task<> FileTransferManager::refreshBothPanes() {
    QPointer<FileTransferManager> self(this);
    co_await localPane_.refreshPane();
    if (self) {
        co_await self->remotePane_.refreshPane();
    }
}

}  // namespace app
