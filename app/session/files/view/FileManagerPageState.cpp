/*
 * Holds the state of a file manager page that shows one of two panes, local or remote, and turns
 * taps, menu choices and commands into calls on those panes. Signals from the panes, selections
 * and job list lead to showListing() or showCard(), which store what is to be shown and emit a
 * signal. The status card is computed afresh from select mode, shown pane, selection and last job;
 * changes in speed alone are held back by a timer. Deleting runs as coroutines that ask through
 * the prompt and check guarded pointers after waiting, because page or pane may be gone by then.
 */
#include "app/session/files/view/FileManagerPageState.h"

#include <QTimeZone>

#include "app/core/json/JsonReads.h"
#include "app/core/logging/AppLog.h"
#include "app/session/files/browse/FileSystemService.h"

namespace app {

namespace {

using Answer = ConfirmationPrompt::Answer;

const QString kDeleteFile = QStringLiteral("确定删除文件?");
const QString kDeleteEmptyFolder = QStringLiteral("确定删除该空文件夹?");
const QString kFolderNotEmpty = QStringLiteral("文件夹非空");

// A speed line changed more often than this cannot be read, and each change lays out the card
// again.
constexpr int kSpeedRefreshMs = 250;

}  // namespace

FileManagerPageState::FileManagerPageState(QObject* parent)
    : QObject(parent), prompt_(new ConfirmationPrompt(this)) {
    speedRefresh_.setSingleShot(true);
    // The card is computed when the timer fires, so it carries the latest speed and not the one
    // that started the timer. The clock starts after showCard(), which may invalidate it.
    connect(&speedRefresh_, &QTimer::timeout, this, [this] {
        showCard(currentCard());
        speedShown_.start();
    });
    connect(prompt_, &ConfirmationPrompt::requested, this,
            &FileManagerPageState::confirmationRequested);
}

FileManagerPageState::~FileManagerPageState() = default;

// Detaches the old manager's panes, selections and job list before the new one is wired, so their
// signals no longer reach this page. With a null manager, showListing() clears entries and
// breadcrumb.
void FileManagerPageState::setManager(FileTransferManager* manager) {
    if (manager_ == manager) {
        return;
    }
    if (manager_) {
        disconnect(manager_, nullptr, this, nullptr);
        for (FilePaneController* pane : {manager_->localPane(), manager_->remotePane()}) {
            disconnect(pane, nullptr, this, nullptr);
            disconnect(pane->selection(), nullptr, this, nullptr);
        }
        disconnect(manager_->jobs(), nullptr, this, nullptr);
    }
    manager_ = manager;
    if (manager_) {
        for (FilePaneController* pane : {manager_->localPane(), manager_->remotePane()}) {
            // The comparison runs when the signal comes, not when it is connected, so both panes
            // stay wired and switching sides needs no reconnecting.
            const auto shownChanged = [this, pane] {
                if (pane == shownPane()) {
                    showListing();
                }
            };
            connect(pane, &FilePaneController::listingChanged, this, shownChanged);
            connect(pane, &FilePaneController::locationChanged, this, shownChanged);
            connect(pane->selection(), &SelectedEntries::entriesChanged, this, [this] {
                ++selectionRevision_;
                emit selectionChanged();
                rebuildCard();
            });
        }
        connect(manager_->jobs(), &TransferJobList::jobsChanged, this,
                &FileManagerPageState::refreshCardForJobs);
    }
    emit managerChanged();
    emit shownPaneChanged();
    showListing();
    rebuildCard();
}

FilePaneController* FileManagerPageState::shownPane() const {
    if (!manager_) {
        return nullptr;
    }
    return showLocal_ ? manager_->localPane() : manager_->remotePane();
}

FilePaneController* FileManagerPageState::hiddenPane() const {
    if (!manager_) {
        return nullptr;
    }
    return showLocal_ ? manager_->remotePane() : manager_->localPane();
}

bool FileManagerPageState::checkBoxesShown() const {
    // A local selection is picked with check boxes, and only in the pane it belongs to; a remote
    // one takes its entry from a long press.
    return selectMode_ == SelectMode::Local && showLocal_;
}

QString FileManagerPageState::footerText() const {
    const FilePaneController* pane = shownPane();
    return pane ? listingFooter(pane->listing().path, pane->listing().count()) : QString();
}

void FileManagerPageState::showListing() {
    const FilePaneController* pane = shownPane();
    if (pane) {
        entries_ = pane->listing().entryValues();
        breadcrumb_ =
            breadcrumbFor(pane->pathStyle(), pane->location().homePath, pane->listing().path);
    } else {
        entries_.clear();
        breadcrumb_ = {};
    }
    emit listingShown();
}

void FileManagerPageState::open() {
    if (manager_) {
        manager_->resetFilePanes();
    }
}

void FileManagerPageState::setSelectMode(SelectMode mode) {
    if (selectMode_ == mode) {
        return;
    }
    selectMode_ = mode;
    emit selectModeChanged();
    // checkBoxesShown() depends on select mode and shown pane, so both setters emit
    // rowModeChanged.
    emit rowModeChanged();
    rebuildCard();
}

void FileManagerPageState::setShowLocal(bool local) {
    if (showLocal_ == local) {
        return;
    }
    showLocal_ = local;
    emit shownPaneChanged();
    emit rowModeChanged();
    showListing();
    rebuildCard();
}

// An active mode goes back to None whichever side it is for; only from None is the given side's
// mode entered. In Remote mode, toggleSelectMode(true) gives None, not Local.
void FileManagerPageState::toggleSelectMode(bool isLocal) {
    if (selectMode_ != SelectMode::None) {
        setSelectMode(SelectMode::None);
    } else {
        setSelectMode(isLocal ? SelectMode::Local : SelectMode::Remote);
    }
}

// Finds the one selection that holds entries, or null when both are empty. Entries on both sides
// at once break the page's rule, so both are cleared: this lookup can change state.
SelectedEntries* FileManagerPageState::activeSelection() {
    if (!manager_) {
        return nullptr;
    }
    SelectedEntries* local = manager_->localPane()->selection();
    SelectedEntries* remote = manager_->remotePane()->selection();
    if (!local->isEmpty() && !remote->isEmpty()) {
        AppLog::logger().warn("Wrong SelectedItems state, reset");
        local->clear();
        remote->clear();
        return nullptr;
    }
    if (!local->isEmpty()) {
        return local;
    }
    return remote->isEmpty() ? nullptr : remote;
}

void FileManagerPageState::rebuildCard() {
    showCard(currentCard());
}

// A change in anything but speed shows at once; a pure speed change waits until 250 ms have passed
// since the last one shown. After 100 ms the timer starts for the remaining 150 ms, and further
// speed changes until then return early.
void FileManagerPageState::refreshCardForJobs() {
    StatusCard card = currentCard();
    if (!isSpeedOnlyChange(card_, card)) {
        showCard(std::move(card));
        return;
    }
    if (speedRefresh_.isActive()) {
        return;  // the timer shows the latest speed
    }
    // An invalid clock means no speed update has been timed since the card last changed in kind;
    // the full interval is assumed, so the card shows at once.
    const qint64 sinceShown = speedShown_.isValid() ? speedShown_.elapsed() : kSpeedRefreshMs;
    if (sinceShown < kSpeedRefreshMs) {
        speedRefresh_.start(int(kSpeedRefreshMs - sinceShown));
        return;
    }
    showCard(std::move(card));
    speedShown_.start();
}

// Not const, since activeSelection() may clear both selections. The last job in the list is the
// one the card is built from.
StatusCard FileManagerPageState::currentCard() {
    StatusCardInput input;
    input.selectMode = selectMode_;
    input.showLocal = showLocal_;
    if (SelectedEntries* selection = activeSelection()) {
        input.selectionIsLocal = selection->isLocal();
        input.selectionCount = selection->count();
    }
    if (manager_ && !manager_->jobs()->jobs().isEmpty()) {
        input.lastJob = manager_->jobs()->jobs().last();
    }
    return statusCardFor(input);
}

void FileManagerPageState::showCard(StatusCard card) {
    if (card == card_) {
        return;
    }
    if (!isSpeedOnlyChange(card_, card)) {
        // A new job or state: its first speed is shown at once.
        speedRefresh_.stop();
        speedShown_.invalidate();
    }
    card_ = std::move(card);
    emit cardChanged();
}

void FileManagerPageState::chooseSide(bool local) {
    setShowLocal(local);
}

void FileManagerPageState::switchPane() {
    setShowLocal(!showLocal_);
}

// Sends the selection from the hidden pane to the folder shown now: select in one pane, switch,
// then paste. The mode is reset first, so it ends even when there is nothing to paste.
void FileManagerPageState::paste() {
    setSelectMode(SelectMode::None);
    SelectedEntries* selection = activeSelection();
    FilePaneController* target = shownPane();
    FilePaneController* source = hiddenPane();
    if (!selection || !target || !source) {
        return;
    }
    TransferTarget where;
    where.location = target->location();
    where.listing.path = target->listing().path;
    source->transferSelection(*selection, where);
    // Cleared only after transferSelection() was handed the selection; the other way round it
    // would get an empty one.
    selection->clear();
    setSelectMode(SelectMode::None);
}

void FileManagerPageState::deleteSelected() {
    // The task runs up to its first wait, then this returns; QCoro keeps a task going when its
    // Task object is dropped.
    deleteSelectedTask();
}

QCoro::Task<> FileManagerPageState::deleteSelectedTask() {
    SelectedEntries* selection = activeSelection();
    FilePaneController* pane = shownPane();
    if (!selection || !pane) {
        co_return;
    }
    QPointer<FileManagerPageState> self(this);
    QPointer<SelectedEntries> held(selection);
    // The entries go in as a list of their own, so changes to the selection while questions are
    // open do not alter what is asked about.
    co_await deleteSelection(pane, selection->isLocal(), selection->entries());
    if (!self) {
        co_return;
    }
    // The selection is guarded apart from the page, as it belongs to a pane and may go while the
    // page stays.
    if (held) {
        held->clear();
    }
    setSelectMode(SelectMode::None);
}

// Closing has two meanings: outside select mode it empties the job list, in select mode it drops
// the selection and leaves the mode.
void FileManagerPageState::closeCard() {
    if (selectMode_ == SelectMode::None) {
        // The transfers themselves go on.
        if (manager_) {
            manager_->jobs()->clearJobs();
        }
        return;
    }
    if (SelectedEntries* selection = activeSelection()) {
        selection->clear();
    }
    setSelectMode(SelectMode::None);
}

// Points into the shown pane's listing, or is null for a bad index or no pane; a result therefore
// also proves that shownPane() is set. The pointer holds only until the listing changes, so
// longPressRow() and rowMenu() copy the entry before they act.
const FileEntry* FileManagerPageState::rowEntry(int index) const {
    const FilePaneController* pane = shownPane();
    if (!pane || index < 0 || index >= pane->listing().count()) {
        return nullptr;
    }
    return &pane->listing().entries[index];
}

void FileManagerPageState::tapRow(int index) {
    const FileEntry* entry = rowEntry(index);
    if (!entry) {
        return;
    }
    FilePaneController* pane = shownPane();
    if (checkBoxesShown()) {
        SelectedEntries* selection = pane->selection();
        if (selection->contains(*entry)) {
            selection->remove(*entry);
        } else {
            selection->add(*entry);
        }
        return;
    }
    // Without check boxes a tap opens folders and does nothing on other entries, also in remote
    // select mode.
    if (entry->isFolderLike()) {
        AppLog::logger().info("{}", entry->path.toStdString());
        pane->openDirectory(entry->path);
    }
}

// Starts a selection with the pressed entry, or ends select mode if it is on. Clearing comes first
// so nothing earlier remains, and the entry is added only when the toggle has switched a mode on.
void FileManagerPageState::longPressRow(int index) {
    const FileEntry* found = rowEntry(index);
    if (!found || found->entryType == kEntryDotName) {
        return;
    }
    const FileEntry entry = *found;
    FilePaneController* pane = shownPane();
    pane->selection()->clear();
    toggleSelectMode(pane->isLocal());
    if (selectMode_ != SelectMode::None) {
        pane->selection()->add(entry);
    }
}

// Compares the wanted state with the held one, so a repeated call changes nothing.
void FileManagerPageState::checkRow(int index, bool checked) {
    const FileEntry* entry = rowEntry(index);
    if (!entry) {
        return;
    }
    SelectedEntries* selection = shownPane()->selection();
    const bool held = selection->contains(*entry);
    if (checked && !held) {
        selection->add(*entry);
    } else if (!checked && held) {
        selection->remove(*entry);
    }
}

void FileManagerPageState::rowMenu(int index, const QString& value) {
    const FileEntry* found = rowEntry(index);
    if (!found) {
        return;
    }
    const FileEntry entry = *found;
    FilePaneController* pane = shownPane();
    if (value == QLatin1String("delete")) {
        deleteSelection(pane, pane->isLocal(), {entry});
    } else if (value == QLatin1String("multi_select")) {
        pane->selection()->clear();
        toggleSelectMode(pane->isLocal());
    }
}

bool FileManagerPageState::rowSelected(int index) const {
    const FileEntry* entry = rowEntry(index);
    return entry && selectMode_ != SelectMode::None && shownPane()->selection()->contains(*entry);
}

QString FileManagerPageState::rowSubtitle(int index) const {
    const FileEntry* entry = rowEntry(index);
    return entry ? entrySubtitle(*entry, QTimeZone::systemTimeZone()) : QString();
}

void FileManagerPageState::openHome() {
    if (FilePaneController* pane = shownPane()) {
        pane->openDirectory(pane->location().homePath);
    }
}

void FileManagerPageState::openSegment(int index) {
    FilePaneController* pane = shownPane();
    if (!pane || index < 0 || index >= breadcrumb_.segments.size()) {
        return;
    }
    pane->openDirectory(breadcrumbTarget(pane->pathStyle(), pane->location().homePath,
                                         breadcrumb_.segments, index));
}

void FileManagerPageState::goBack() {
    if (FilePaneController* pane = shownPane()) {
        pane->goBack();
    }
}

void FileManagerPageState::goUp() {
    if (FilePaneController* pane = shownPane()) {
        pane->goUp();
    }
}

void FileManagerPageState::setSortOrder(int sortBy) {
    FilePaneController* pane = shownPane();
    // The order arrives as a plain number, so its range is checked before the cast to the enum.
    if (pane && sortBy >= int(SortBy::Name) && sortBy <= int(SortBy::Size)) {
        pane->setSortOrder(SortBy(sortBy));
    }
}

void FileManagerPageState::refresh() {
    if (FilePaneController* pane = shownPane()) {
        pane->refreshPane();
    }
}

void FileManagerPageState::toggleHidden() {
    if (FilePaneController* pane = shownPane()) {
        pane->toggleHidden();
    }
}

void FileManagerPageState::createFolder(const QString& name) {
    createFolderTask(name);
}

// The name is taken by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<> FileManagerPageState::createFolderTask(QString name) {
    FilePaneController* shown = shownPane();
    // No command asks the peer to make a folder, so the peer's pane offers none.
    if (name.isEmpty() || !shown || !shown->isLocal()) {
        co_return;
    }
    const QString path = joinPath(shown->pathStyle(), shown->listing().path, name);
    AppLog::logger().info("{}", path.toStdString());
    QPointer<FilePaneController> pane(shown);
    co_await manager_->fileSystem().createLocalFolder(path);
    if (pane) {
        co_await pane->refreshPane();
    }
}

void FileManagerPageState::settleConfirmation(int verdict) {
    // 1 is yes, 0 is no, and another number such as -1 counts as closed without a choice.
    prompt_->answer(verdict == 1 ? Answer::Yes : verdict == 0 ? Answer::No : Answer::Unanswered);
}

// Handles the entries one after the other and refreshes the pane once at the end. The side flag
// must match the pane: after a switch of panes, paths selected on one device must not be deleted
// on the other.
QCoro::Task<> FileManagerPageState::deleteSelection(FilePaneController* pane, bool selectionIsLocal,
                                                    QList<FileEntry> entries) {
    if (!pane) {
        co_return;
    }
    if (selectionIsLocal != pane->isLocal()) {
        AppLog::logger().warn("Failed to removeFile, wrong files");
        co_return;
    }
    QPointer<FileManagerPageState> self(this);
    QPointer<FilePaneController> held(pane);
    for (const FileEntry& entry : entries) {
        co_await deleteEntry(held, entry);
        if (!self || !held) {
            co_return;
        }
    }
    co_await held->refreshPane();
}

// Deletes one entry after asking. A file becomes a list of one; a local folder with content
// becomes the list of items read from it, asked about in turn, with the folder itself last. An
// empty local folder, or a remote one, gets a single question.
QCoro::Task<> FileManagerPageState::deleteEntry(FilePaneController* pane, FileEntry entry) {
    if (!pane || entry.entryType == kEntryDotName) {
        co_return;
    }
    QPointer<FileManagerPageState> self(this);
    QPointer<FilePaneController> held(pane);
    // Kinds below kEntryDotName are treated as folders, those above it as files; the value itself
    // was turned away above.
    const bool isFolder = entry.entryType < kEntryDotName;
    QList<FileEntry> items;
    QString question;
    if (!isFolder) {
        items = {entry};
        question = kDeleteFile;
    } else if (!pane->isLocal()) {
        // The peer's folder listing cannot be awaited here (its answer only replaces the pane's
        // listing), so a remote folder is deleted only as an empty folder: the peer refuses one
        // that is not empty and then sends no success.
        const Answer answer = co_await prompt_->ask(kDeleteEmptyFolder, entry.name);
        if (self && held && answer == Answer::Yes) {
            co_await held->removeEmptyDirectory(entry.path);
        }
        co_return;
    } else {
        if (!manager_) {
            co_return;
        }
        // Read on the pool: a large folder must not hold up the window.
        QCoro::Task<JsonRead<Json>> reading =
            manager_->fileSystem().listLocalDirectory(entry.path, true);
        const JsonRead<Json> read = co_await std::move(reading);
        if (!self || !held) {
            co_return;
        }
        // A read that succeeded may still hold JSON that is no listing, so both failures meet in
        // the one check below.
        JsonRead<DirectoryListing> listing = read ? DirectoryListing::fromJson(*read.value)
                                                  : JsonRead<DirectoryListing>::failed(read.error);
        if (!listing) {
            AppLog::logger().error("remove error: {}", listing.error.toStdString());
            co_return;
        }
        DirectoryListing& folder = *listing.value;
        if (folder.path.isEmpty()) {
            folder.path = entry.path;
        }
        for (FileEntry& item : folder.entries) {
            item.path = joinPath(pane->pathStyle(), folder.path, item.name);
        }
        if (folder.entries.isEmpty()) {
            const Answer answer = co_await prompt_->ask(kDeleteEmptyFolder, entry.name);
            if (self && held && answer == Answer::Yes) {
                co_await held->removeEmptyDirectory(entry.path);
            }
            co_return;
        }
        items = folder.entries;
        question = kFolderNotEmpty;
    }
    const int n = int(items.size());
    // i counts from 1 for the title: with three items the second question ends in "(2/3)", while a
    // single item shows no count.
    for (int i = 1; i <= n; ++i) {
        const FileEntry& item = items[i - 1];
        const QString title =
            n < 2 ? question : QStringLiteral("%1 (%2/%3)").arg(question).arg(i).arg(n);
        const QString text =
            ((isFolder ? QStringLiteral("确定删除该文件夹下的文件?\n") : QString()) +
             QStringLiteral("\n\n") + item.path)
                .trimmed();
        const Answer answer = co_await prompt_->ask(title, text);
        if (!self || !held) {
            co_return;
        }
        // A no, or a question closed without a choice, skips this item and goes on with the next.
        if (answer != Answer::Yes) {
            continue;
        }
        // The reply names the item by its index, a number: {"file_num": i - 1}. This device's
        // deletion is its own reply; the peer's success answer ends the job list's wait.
        JsonRead<Json> reply;
        if (held->isLocal()) {
            const bool removed = co_await held->removeEntry(item.path);
            reply = removed ? JsonRead<Json>{Json{{"file_num", i - 1}}, {}}
                            : JsonRead<Json>::failed(QStringLiteral("not deleted"));
        } else {
            co_await held->removeEntry(item.path);
            // manager_ is checked too, since it may have been replaced by null during the wait and
            // the job list is reached through it.
            if (!self || !held || !manager_) {
                co_return;
            }
            reply = co_await manager_->jobs()->replyWaiter().wait();
        }
        if (!self || !held) {
            co_return;
        }
        if (!reply) {
            AppLog::logger().error("remove error: {}", reply.error.toStdString());
            continue;
        }
        const JsonRead<qint64> fileNum = readInteger(*reply.value, "file_num");
        // The folder's own removal waits for the last item's deletion: with three items, i = 3
        // gives file_num 2, which equals n - 1. If that item is refused or fails, the loop ends
        // without touching the folder.
        if (isFolder && fileNum && *fileNum.value == n - 1) {
            co_await held->removeEmptyDirectory(entry.path);
        }
    }
}

}  // namespace app
