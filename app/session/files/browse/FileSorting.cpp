/*
 * Orders a listing in one or two groups. Except by modified time, the list is split into
 * folder-like entries and the rest, and each part is sorted separately. The sorts and the split
 * are stable, so ties keep the order they came in.
 */
#include "app/session/files/browse/FileSorting.h"

#include <algorithm>

namespace app {

namespace {

bool byName(const FileEntry& a, const FileEntry& b) {
    return a.name.toLower() < b.name.toLower();
}

}  // namespace

// "a.tar.gz" gives "gz", "README" gives "readme", and a name ending in a dot gives an empty key,
// which sorts first.
QString fileExtensionKey(const QString& name) {
    const QString lower = name.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? lower : lower.mid(dot + 1);
}

QList<FileEntry> sortEntries(QList<FileEntry> entries, SortBy sortBy) {
    if (sortBy == SortBy::Modified) {
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.modifiedTime > b.modifiedTime; });
        return entries;
    }
    const auto firstOther = std::stable_partition(
        entries.begin(), entries.end(), [](const FileEntry& e) { return e.isFolderLike(); });
    std::stable_sort(entries.begin(), firstOther, byName);
    switch (sortBy) {
        case SortBy::Type:
            std::stable_sort(firstOther, entries.end(), [](const FileEntry& a, const FileEntry& b) {
                return fileExtensionKey(a.name) < fileExtensionKey(b.name);
            });
            break;
        case SortBy::Size:
            std::stable_sort(firstOther, entries.end(), [](const FileEntry& a, const FileEntry& b) {
                return a.size > b.size;
            });
            break;
        // Modified has already returned above; its label only completes the switch.
        case SortBy::Name:
        case SortBy::Modified:
            std::stable_sort(firstOther, entries.end(), byName);
            break;
    }
    return entries;
}

}  // namespace app
