// The choices a file pane and its jobs are in. The values begin with a capital letter so that QML
// can name them.
#pragma once

#include <qqmlintegration.h>
#include <QObject>
#include <QString>

namespace app {
namespace FileEnums {
Q_NAMESPACE
QML_ELEMENT
// JobState and SelectMode both have None: QML names each value through its enumeration
// (FileEnums.SortBy.Size).
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

// The order of a pane's listing.
enum class SortBy { Name, Type, Modified, Size };
Q_ENUM_NS(SortBy)

// Where one transfer is: a job in the list is never None. Failed: the transfer broke off.
enum class JobState { None, InProgress, Done, Failed };
Q_ENUM_NS(JobState)

// Which pane a multiple selection belongs to, and which pane the file manager shows.
enum class SelectMode { Local, Remote, None };
Q_ENUM_NS(SelectMode)

}  // namespace FileEnums

using FileEnums::JobState;
using FileEnums::SelectMode;
using FileEnums::SortBy;

// The sort menu's item for an order: "Name", "Type", "Modified", "Size".
QString sortByLabel(SortBy sortBy);

}  // namespace app
