// The orders of a pane's listing.
#include <gtest/gtest.h>

#include "app/session/files/browse/FileSorting.h"

namespace {

using app::FileEntry;
using app::SortBy;

// Sorts one fixed listing in each order and compares the names that result. This helper fills in
// every field a sort could read, with the path made from the name, and names() reduces a sorted
// list to text that is easy to compare. Names are unique within each listing, so the text alone
// shows where every entry went.
FileEntry entry(const char* name, int type, qint64 size, qint64 modified) {
    FileEntry e;
    e.name = QString::fromUtf8(name);
    e.path = QStringLiteral("/d/") + e.name;
    e.entryType = type;
    e.size = size;
    e.modifiedTime = modified;
    return e;
}

QStringList names(const QList<FileEntry>& entries) {
    QStringList list;
    for (const FileEntry& e : entries) {
        list.append(e.name);
    }
    return list;
}

// The file sizes all differ, so the order by size is fully settled, while both folders have 4096.
// The entries start in none of the expected orders.
const QList<FileEntry> kListing = {
    entry("readme", 4, 20, 9), entry("Beta", 2, 4096, 7),  entry("alpha.txt", 4, 10, 5),
    entry(".hidden", 3, 1, 2), entry("Zeta.md", 4, 30, 1), entry("apple", 2, 4096, 3),
    entry("b.TXT", 4, 40, 4),
};

TEST(FileSorting, EachOrderOfTheTable) {
    // Folders and dot-names keep their order by name when files go by type or size: ".hidden" with
    // size 1 stays ahead of "apple" and "Beta" with 4096, although files run from the largest
    // down.
    const std::pair<SortBy, QStringList> cases[] = {
        // Dot-names sort among the folders, and names ignore case.
        {SortBy::Name, {".hidden", "apple", "Beta", "alpha.txt", "b.TXT", "readme", "Zeta.md"}},
        // Extensions: md, readme (no dot: the whole name), txt, txt (equal keys keep their order).
        {SortBy::Type, {".hidden", "apple", "Beta", "Zeta.md", "readme", "alpha.txt", "b.TXT"}},
        {SortBy::Size, {".hidden", "apple", "Beta", "b.TXT", "Zeta.md", "readme", "alpha.txt"}},
        // One group, newest first.
        {SortBy::Modified, {"readme", "Beta", "alpha.txt", "b.TXT", "apple", ".hidden", "Zeta.md"}},
    };
    for (const auto& [sortBy, expected] : cases) {
        // The constant listing is sorted anew for each case, so no case builds on the order left
        // by another.
        EXPECT_EQ(names(app::sortEntries(kListing, sortBy)), expected)
            << app::sortByLabel(sortBy).toStdString();
    }
}

TEST(FileSorting, NamesCompareByCodeUnitAfterLowerCase) {
    // Digits compare as text, so "10" comes before "9". "B1" becomes "b1" and follows "b", which
    // is its beginning.
    const QList<FileEntry> files = {entry("b", 4, 0, 0), entry("_x", 4, 0, 0), entry("B1", 4, 0, 0),
                                    entry("A", 4, 0, 0), entry("10", 4, 0, 0), entry("9", 4, 0, 0)};
    // "_" (0x5F) sorts before the lower-case letters but after the digits.
    EXPECT_EQ(names(app::sortEntries(files, SortBy::Name)),
              (QStringList{"10", "9", "_x", "A", "b", "B1"}));
}

TEST(FileSorting, ExtensionKeys) {
    // The key is the lower-case text after the last dot: "archive.TAR.GZ" gives "gz" and
    // "trailing." gives an empty key. Without a dot the whole name is the key.
    const std::pair<const char*, const char*> cases[] = {{"archive.TAR.GZ", "gz"},
                                                         {"Makefile", "makefile"},
                                                         {"trailing.", ""},
                                                         {".bashrc", "bashrc"}};
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(app::fileExtensionKey(name), QString::fromUtf8(key)) << name;
    }
}

TEST(FileSorting, MenuLabels) {
    EXPECT_EQ(app::sortByLabel(SortBy::Name), "Name");
    EXPECT_EQ(app::sortByLabel(SortBy::Type), "Type");
    EXPECT_EQ(app::sortByLabel(SortBy::Modified), "Modified");
    EXPECT_EQ(app::sortByLabel(SortBy::Size), "Size");
}

}  // namespace
