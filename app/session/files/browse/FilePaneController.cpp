/*
 * Runs one pane, either on this device's files or on the peer's. Opening a folder goes through
 * openDirectory, which notes the current folder in the history, fetches the new one, and for a
 * local pane rebuilds the paths, sorts and publishes the listing. For a remote pane the fetch only
 * sends a request, and the pane keeps its old listing until applyRemoteListing receives the
 * answer. Refreshing, going back and going up all end in openDirectory. Since the coroutines can
 * outlive the pane, they hold a guarded pointer to it and check that after waiting.
 */
#include "app/session/files/browse/FilePaneController.h"

#include <QPointer>

#include "app/core/logging/AppLog.h"
#include "app/session/files/browse/FileSorting.h"
#include "app/session/files/browse/FileSystemService.h"
#include "app/session/files/browse/TransferJobList.h"

namespace app {

namespace {

const char* boolText(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// The file service and the job list are kept as references, so both must outlive the pane. The
// selection is created for the same side as the pane, which transferSelection later compares.
FilePaneController::FilePaneController(bool isLocal, FilePaneLinks links, FileSystemService& files,
                                       TransferJobList& jobs, QObject* parent)
    : QObject(parent),
      isLocal_(isLocal),
      links_(std::move(links)),
      files_(files),
      jobs_(jobs),
      selection_(isLocal) {}

void FilePaneController::setLocation(const FilePaneLocation& location) {
    if (location_ == location) {
        return;
    }
    location_ = location;
    emit locationChanged();
}

PathStyle FilePaneController::pathStyle() const {
    return location_.isWindows ? PathStyle::Windows : PathStyle::Posix;
}

void FilePaneController::setListing(DirectoryListing listing) {
    listing_ = std::move(listing);
    emit listingChanged();
}

// The path is taken by value because the coroutine goes on using it after suspending, when a
// caller's string may be gone or, as in a refresh, listing_ may have been replaced.
QCoro::Task<> FilePaneController::openDirectory(QString path, bool skipHistory) {
    if (path == QLatin1String(".")) {
        co_await refreshPane();
        co_return;
    }
    if (path == QLatin1String("..")) {
        co_await goUp();
        co_return;
    }
    // The current folder is noted before the fetch, so it is in the history even when the new
    // folder cannot be read. goBack passes over it then, because it is still the current one.
    if (!skipHistory) {
        pushHistory();
    }
    if (location_.isWindows) {
        path = windowsPathFromSlashForm(path);
    }
    QPointer<FilePaneController> self(this);
    FetchedListing fetched = co_await fetchDirectory(path, isLocal_, location_.showHidden);
    // The pane may have been destroyed during the wait. Nothing of this object may be touched
    // before this check.
    if (!self) {
        co_return;
    }
    // No listing and no error means that a remote request went out, so there is nothing to log or
    // show yet.
    if (!fetched.listing) {
        if (!fetched.error.isEmpty()) {
            AppLog::logger().error("Failed to openDirectory {}: {}", path.toStdString(),
                                   fetched.error.toStdString());
        }
        co_return;
    }
    DirectoryListing listing = std::move(*fetched.listing);
    // Entry paths are built again from the folder and the name in the pane's own style; the paths
    // that came with the listing are replaced.
    for (FileEntry& entry : listing.entries) {
        entry.path = joinPath(pathStyle(), listing.path, entry.name);
    }
    listing.entries = sortEntries(std::move(listing.entries), sortBy_);
    setListing(std::move(listing));
}

QCoro::Task<> FilePaneController::refreshPane() {
    co_await openDirectory(listing_.path);
}

// Only a repeat of the newest entry is left out. Visiting A, B and A again keeps three entries.
void FilePaneController::pushHistory() {
    if (!history_.isEmpty() && history_.last() == listing_.path) {
        return;
    }
    history_.append(listing_.path);
}

// Takes entries off the end until one differs from the current folder. With history A, B and B on
// show, B is dropped and A is opened. The history is skipped for that open; otherwise B would be
// pushed again and the next step back would return to it.
QCoro::Task<> FilePaneController::goBack() {
    while (!history_.isEmpty()) {
        const QString last = history_.takeLast();
        // An empty entry comes from a pane that had no folder yet. It is used up and the pane
        // stays where it is.
        if (last.isEmpty()) {
            co_return;
        }
        if (last == listing_.path) {
            continue;
        }
        co_await openDirectory(last, true);
        co_return;
    }
}

// parentPath gives a root back unchanged, which is how the top is recognised. "C:\Users" opens
// "C:\", and "C:\" opens "/"; on a POSIX pane "/" simply opens again.
QCoro::Task<> FilePaneController::goUp() {
    const QString parent = parentPath(pathStyle(), listing_.path);
    if (parent != listing_.path || !location_.isWindows) {
        co_await openDirectory(parent);
    } else {
        // Above a drive's root a Windows device shows its drives.
        co_await openDirectory(QStringLiteral("/"));
    }
}

QCoro::Task<FetchedListing> FilePaneController::fetchDirectory(QString path, bool isLocal,
                                                               bool showHidden) {
    // The answer arrives later as a separate message, so the empty result here means "asked", not
    // "failed".
    if (!isLocal) {
        AppLog::logger().info("fetchDirectory: {}, {},{}", path.toStdString(), boolText(isLocal),
                              boolText(showHidden));
        Json data = Json::object();
        data["path"] = path.toStdString();
        data["showHidden"] = showHidden;
        links_.sendFileCommand(QStringLiteral("requestRemoteDir"), data);
        co_return FetchedListing{};
    }
    const JsonRead<Json> read = co_await files_.listLocalDirectory(path, showHidden);
    if (!read) {
        co_return FetchedListing{std::nullopt, read.error};
    }
    // The service hands over JSON of the same shape the peer sends, so local and remote listings
    // pass the same strict reader.
    JsonRead<DirectoryListing> listing = DirectoryListing::fromJson(*read.value);
    if (!listing) {
        co_return FetchedListing{std::nullopt, listing.error};
    }
    co_return FetchedListing{std::move(listing.value), {}};
}

// The listing is sorted and announced even when the order stays the same. A remote listing keeps
// the peer's order on arrival, so choosing the current order again is what sorts it.
void FilePaneController::setSortOrder(SortBy sortBy) {
    const bool changed = sortBy_ != sortBy;
    sortBy_ = sortBy;
    listing_.entries = sortEntries(std::move(listing_.entries), sortBy);
    if (changed) {
        emit sortByChanged();
    }
    emit listingChanged();
}

QCoro::Task<> FilePaneController::toggleHidden() {
    location_.showHidden = !location_.showHidden;
    emit locationChanged();
    co_await refreshPane();
}

QCoro::Task<bool> FilePaneController::removeEntry(QString path) {
    if (!isLocal_) {
        links_.sendFileCommand(QStringLiteral("removeFile"), Json{{"path", path.toStdString()}});
        co_return true;
    }
    QPointer<FilePaneController> self(this);
    const bool removed = co_await files_.deleteLocalFile(path);
    // The pane is read again whether or not the deletion worked, so it shows what is on disk. If
    // the pane is gone, the result is still returned.
    if (self) {
        co_await self->refreshPane();
    }
    co_return removed;
}

QCoro::Task<> FilePaneController::removeEmptyDirectory(QString path) {
    if (!isLocal_) {
        links_.sendFileCommand(QStringLiteral("removeAllEmptyDirs"),
                               Json{{"path", path.toStdString()}});
        co_return;
    }
    // Going back must not land in the folder that is gone, nor in anything that was below it.
    const PathStyle style = pathStyle();
    history_.removeIf(
        [&path, style](const QString& visited) { return isPathAtOrBelow(style, visited, path); });
    QPointer<FilePaneController> self(this);
    co_await files_.deleteLocalDirectory(path);
    if (self) {
        co_await self->refreshPane();
    }
}

void FilePaneController::transferSelection(const SelectedEntries& selection,
                                           const TransferTarget& target, qint64 jobId) {
    // The selection must come from this pane's side; one from the other side is ignored without a
    // message.
    if (selection.isLocal() != isLocal_) {
        return;
    }
    const QString& targetFolder = target.listing.path;
    const PathStyle targetStyle = target.location.isWindows ? PathStyle::Windows : PathStyle::Posix;
    const bool showHidden = target.location.showHidden;
    for (const FileEntry& entry : selection.entries()) {
        AppLog::logger().info("{}", boolText(!isLocal_));
        // Below 3 there is the folder kind, 2. isFolderLike would not do here, since it also
        // covers dot-names and would hold back a file such as ".profile".
        const bool isFolder = entry.entryType < kEntryDotName;
        if (!isLocal_) {
            if (isFolder) {
                // Only files travel: the peer refuses a folder, and its job would never end.
                AppLog::logger().warn("a folder is not sent: {}", entry.path.toStdString());
                continue;
            }
            // The job is added first because its id travels in the request. Folder and name go to
            // the peer as separate values, whereas a local send below gets one joined path.
            const qint64 id = jobs_.addJob(entry);
            Json data = Json::object();
            data["jobId"] = id;
            data["path"] = entry.path.toStdString();
            data["name"] = entry.name.toStdString();
            data["entryType"] = entry.entryType;
            data["to"] = targetFolder.toStdString();
            data["fileSize"] = entry.size;
            data["showHidden"] = showHidden;
            data["isRemoteToLocal"] = true;
            links_.sendFileCommand(QStringLiteral("requestSendFiles"), data);
            continue;
        }
        if (isFolder) {
            AppLog::logger().info("from.isDirectory");
            AppLog::logger().warn("a folder is not sent: {}", entry.path.toStdString());
            continue;
        }
        AppLog::logger().info("from.isFile");
        // Each file is a job of its own: the receiver reports each file's end under its job, so
        // a shared job would read done after the first file.
        const qint64 fileJob = jobId >= 0 ? jobId : jobs_.addJob(entry);
        // The destination is joined by the target pane's rules, not this pane's: "a.txt" sent to
        // "C:\docs" on a Windows target becomes "C:\docs\a.txt".
        links_.startFileJob(fileJob, entry.path, entry.entryType,
                            joinPath(targetStyle, targetFolder, entry.name), entry.size,
                            showHidden);
    }
}

bool FilePaneController::applyRemoteListing(const Json& data) {
    JsonRead<DirectoryListing> listing = DirectoryListing::fromJson(data);
    if (!listing) {
        AppLog::logger().error("responseRemoteDir: {}", listing.error.toStdString());
        return false;
    }
    setListing(std::move(*listing.value));
    return true;
}

}  // namespace app
