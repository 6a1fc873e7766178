// What the file manager page shows, decided from data: size texts, the path bar, the row texts and
// the status card.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

#include "app/session/files/browse/FileEntry.h"
#include "app/session/files/browse/FileEnums.h"
#include "app/session/files/browse/FilePathRules.h"
#include "app/session/files/browse/TransferJobList.h"

namespace app {

// "512.00 B", "1.50 KB", "3.00 MB", "1.00 GB": two decimals, 1024 to a step, GB the largest unit.
QString formatFileSize(double bytes);

// The path bar of a pane: the folder as it is shown and the buttons it is cut into.
struct Breadcrumb {
    // A folder inside the home folder is shown relative to it, any other folder in full.
    QString displayedPath;
    QStringList segments;
};

// The home folder is taken off only as whole leading components: home "/home/a" is not taken
// off "/home/ab/x".
Breadcrumb breadcrumbFor(PathStyle style, const QString& homePath, const QString& listingPath);

// The folder that segment index opens: segments 0 to index joined, from nothing when the first
// segment is a root (an absolute path), else onto the home folder. The empty text for an index
// outside the segments.
QString breadcrumbTarget(PathStyle style, const QString& homePath, const QStringList& segments,
                         int index);

// A row's subtitle: the modification time in zone as yyyy-MM-dd HH:mm:ss, three spaces, and the
// size text (none for folders). A dot-name has no subtitle: the empty text.
QString entrySubtitle(const FileEntry& entry, const QTimeZone& zone);

// "目录：<path>，共: <count> 个".
QString listingFooter(const QString& path, int count);

// What the status card at the bottom of the page shows.
enum class StatusCardKind { None, InProgress, Done, Failed, Paste, Selected };

struct StatusCardInput {
    SelectMode selectMode = SelectMode::None;
    bool showLocal = true;
    // The selection that holds entries (see the page's active selection): its pane and its size.
    std::optional<bool> selectionIsLocal;
    int selectionCount = 0;
    std::optional<TransferJob> lastJob;
};

struct StatusCard {
    StatusCardKind kind = StatusCardKind::None;
    QString title;
    QString subtitle;
    // The card's actions besides closing it.
    bool offersSwitch = false;
    bool offersPaste = false;
    bool offersDelete = false;
    bool deleteEnabled = false;

    friend bool operator==(const StatusCard&, const StatusCard&) = default;
};

StatusCard statusCardFor(const StatusCardInput& input);

// True when the next card is the shown card of a running job with only its speed line changed: the
// peer reports progress many times a second, and such a change may wait for the next refresh.
bool isSpeedOnlyChange(const StatusCard& shown, const StatusCard& next);

}  // namespace app
