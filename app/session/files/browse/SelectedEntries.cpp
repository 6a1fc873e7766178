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

bool SelectedEntries::add(const FileEntry& entry) {
    if (entry.entryType == kEntryDotName || entries_.contains(entry)) {
        return false;
    }
    entries_.append(entry);
    emit entriesChanged();
    return true;
}

bool SelectedEntries::remove(const FileEntry& entry) {
    if (!entries_.removeOne(entry)) {
        return false;
    }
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
