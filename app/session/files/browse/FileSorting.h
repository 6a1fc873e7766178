// The order a pane shows its listing in.
#pragma once

#include <QList>

#include "app/session/files/browse/FileEntry.h"
#include "app/session/files/browse/FileEnums.h"

namespace app {

// Names compare in lower case, code unit by code unit. By name, type and size the folder-like
// entries (folders and dot-names) come first, ordered by name; the others follow by name, by
// extension, or largest first. By modified every entry is in one group, newest first. Entries
// with equal keys keep their order.
QList<FileEntry> sortEntries(QList<FileEntry> entries, SortBy sortBy);

// The part of the lower-case name after its last ".", or the whole lower-case name without one.
QString fileExtensionKey(const QString& name);

}  // namespace app
