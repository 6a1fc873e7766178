// One pane of the file manager: the folder it shows (this device's or the peer's), the folders
// visited before, the sort order, and the operations on its entries. It reaches the peer and
// the sending of files only through the links it is given.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/core/json/Json.h"
#include "app/session/files/browse/FileEntry.h"
#include "app/session/files/browse/FileEnums.h"
#include "app/session/files/browse/FilePathRules.h"
#include "app/session/files/browse/SelectedEntries.h"

namespace app {

class FileSystemService;
class TransferJobList;

// Every link is required.
struct FilePaneLinks {
    // A file command to the peer.
    std::function<void(const QString& cmd, const Json& data)> sendFileCommand;
    // Starts sending one local file; its progress is reported under jobId.
    std::function<void(qint64 jobId, QString path, int entryType, QString to, qint64 fileSize,
                       bool showHidden)>
        startFileJob;
};

// A folder read for a pane: the listing, or nothing (a remote folder arrives later); error says
// why a local folder could not be read.
struct FetchedListing {
    std::optional<DirectoryListing> listing;
    QString error;
};

class FilePaneController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the file transfer manager")
    Q_PROPERTY(bool isLocal READ isLocal CONSTANT)
    Q_PROPERTY(app::FilePaneLocation location READ location NOTIFY locationChanged)
    Q_PROPERTY(app::DirectoryListing listing READ listing NOTIFY listingChanged)
    Q_PROPERTY(app::FileEnums::SortBy sortBy READ sortBy NOTIFY sortByChanged)
    Q_PROPERTY(app::SelectedEntries* selection READ selection CONSTANT)

public:
    FilePaneController(bool isLocal, FilePaneLinks links, FileSystemService& files,
                       TransferJobList& jobs, QObject* parent = nullptr);

    bool isLocal() const { return isLocal_; }
    const FilePaneLocation& location() const { return location_; }
    // Only a reset of the pane changes its home path.
    void setLocation(const FilePaneLocation& location);
    const DirectoryListing& listing() const { return listing_; }
    SortBy sortBy() const { return sortBy_; }
    const QStringList& history() const { return history_; }
    SelectedEntries* selection() { return &selection_; }
    PathStyle pathStyle() const;

    // "." refreshes and ".." goes up. A Windows pane opens "/C:" as "C:\". The local folder is
    // read and shown sorted; a remote folder is asked for and shown when it arrives.
    QCoro::Task<> openDirectory(QString path, bool skipHistory = false);
    QCoro::Task<> refreshPane();
    // Remembers the current folder, once.
    void pushHistory();
    // Opens the last remembered folder that is not the current one.
    QCoro::Task<> goBack();
    // Opens the parent folder; at a Windows root, the list of drives ("/").
    QCoro::Task<> goUp();
    QCoro::Task<FetchedListing> fetchDirectory(QString path, bool isLocal, bool showHidden);
    // Sorts the current listing in place too.
    void setSortOrder(SortBy sortBy);
    QCoro::Task<> toggleHidden();
    // A local file: true when it is gone. A remote one: the request went out (the peer answers
    // only a deletion it made).
    QCoro::Task<bool> removeEntry(QString path);
    QCoro::Task<> removeEmptyDirectory(QString path);
    // Sends the selected entries of this pane to the target folder, each file under a job of its
    // own (a local file under jobId when one is given); a remote paste asks the peer for each
    // file. Folders are not sent.
    void transferSelection(const SelectedEntries& selection, const TransferTarget& target,
                           qint64 jobId = -1);
    // The peer's answer to a folder request becomes the listing as the peer wrote it: its order
    // and paths stay. False for malformed data, which changes nothing.
    bool applyRemoteListing(const Json& data);

signals:
    void locationChanged();
    void listingChanged();
    void sortByChanged();

private:
    void setListing(DirectoryListing listing);

    const bool isLocal_;
    FilePaneLinks links_;
    FileSystemService& files_;
    TransferJobList& jobs_;
    FilePaneLocation location_;
    DirectoryListing listing_;
    QStringList history_;
    SortBy sortBy_ = SortBy::Name;
    SelectedEntries selection_;
};

}  // namespace app
