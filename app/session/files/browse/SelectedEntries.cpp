/*
 * Keeps one pane's picked entries in the order they were added, with the path as their identity,
 * and signals only when the list really changed.
 */
#include "app/session/files/browse/SelectedEntries.h"

namespace app {

SelectedEntries::SelectedEntries(bool isLocal, QObject* parent)
    : QObject(parent), isLocal_(isLocal) {}

QVariantList SelectedEntries::entryValues() const {
    QVariantList values;
    values.reserve(entries_.size());
    for (const FileEntry& entry : entries_) {
        values.append(QVariant::fromValue(entry));
    }
    return values;
}

// A linear search by exact path text; contains() and remove() both rest on it.
qsizetype SelectedEntries::indexOf(const QString& path) const {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].path == path) {
            return i;
        }
    }
    return -1;
}

bool SelectedEntries::add(const FileEntry& entry) {
    if (entry.entryType == kEntryDotName || contains(entry)) {
        return false;
    }
    entries_.append(entry);
    emit entriesChanged();
    return true;
}

// Matches by path alone, so an entry from a newer listing with another size still removes the held
// one.
bool SelectedEntries::remove(const FileEntry& entry) {
    const qsizetype at = indexOf(entry.path);
    if (at < 0) {
        return false;
    }
    entries_.removeAt(at);
    emit entriesChanged();
    return true;
}

void SelectedEntries::clear() {
    if (entries_.isEmpty()) {
        return;
    }
    entries_.clear();
    emit entriesChanged();
}

}  // namespace app
