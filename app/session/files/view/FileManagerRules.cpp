/*
 * Computes display values from plain arguments and keeps no state between calls. A listing path is
 * cut into segments by breadcrumbFor, and breadcrumbTarget turns a segment index back into a
 * folder, so both need the same style and home path. Row subtitles and the speed line of a running
 * job share formatFileSize. A card built by statusCardFor can be compared with the one on screen
 * through isSpeedOnlyChange.
 */
#include "app/session/files/view/FileManagerRules.h"

#include <QDateTime>

namespace app {

// The unit is chosen before rounding, so a value just under a step keeps the smaller unit: 1048575
// bytes gives "1024.00 KB", and 1048576 gives "1.00 MB".
QString formatFileSize(double bytes) {
    constexpr double kKilo = 1024.0;
    constexpr double kMega = 1048576.0;
    constexpr double kGiga = 1073741824.0;
    if (bytes < kKilo) {
        return QString::number(bytes, 'f', 2) + QStringLiteral(" B");
    }
    if (bytes < kMega) {
        return QString::number(bytes / kKilo, 'f', 2) + QStringLiteral(" KB");
    }
    if (bytes >= kGiga) {
        return QString::number(bytes / kGiga, 'f', 2) + QStringLiteral(" GB");
    }
    return QString::number(bytes / kMega, 'f', 2) + QStringLiteral(" MB");
}

Breadcrumb breadcrumbFor(PathStyle style, const QString& homePath, const QString& listingPath) {
    Breadcrumb crumb;
    crumb.displayedPath = listingPath;
    if (isPathAtOrBelow(style, listingPath, homePath)) {
        QString rest = listingPath.mid(homePath.size());
        // Without this the rest would start with a separator: home "/home/a" and listing
        // "/home/a/docs/x" leave "/docs/x", shown as "docs/x". The home folder itself leaves an
        // empty text.
        if (!rest.isEmpty() && isPathSeparator(style, rest.front())) {
            rest.remove(0, 1);
        }
        crumb.displayedPath = rest;
    }
    crumb.segments = splitPath(style, crumb.displayedPath);
    return crumb;
}

QString breadcrumbTarget(PathStyle style, const QString& homePath, const QStringList& segments,
                         int index) {
    // Also guards segments.front() below: with an empty list no index passes.
    if (index < 0 || index >= segments.size()) {
        return {};
    }
    // With home "/home/a" and segments "docs", "x", index 1 joins to "/home/a/docs/x".
    QString path = isAbsolutePath(style, segments.front()) ? QString() : homePath;
    for (int i = 0; i <= index; ++i) {
        path = joinPath(style, path, segments[i]);
    }
    return path;
}

QString entrySubtitle(const FileEntry& entry, const QTimeZone& zone) {
    if (entry.entryType == kEntryDotName) {
        return {};
    }
    const QString time = QDateTime::fromSecsSinceEpoch(entry.modifiedTime, zone)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString size = entry.isFolderLike() ? QString() : formatFileSize(double(entry.size));
    return time + QStringLiteral("   ") + size;
}

QString listingFooter(const QString& path, int count) {
    return QStringLiteral("目录：%1，共: %2 个").arg(path).arg(count);
}

bool isSpeedOnlyChange(const StatusCard& shown, const StatusCard& next) {
    if (shown.kind != StatusCardKind::InProgress || next.subtitle == shown.subtitle) {
        return false;
    }
    // Equalising the subtitle and comparing whole cards means a field added to StatusCard counts
    // as a real change without an edit here. Identical cards have already returned false above.
    StatusCard sameSpeed = next;
    sameSpeed.subtitle = shown.subtitle;
    return sameSpeed == shown;
}

StatusCard statusCardFor(const StatusCardInput& input) {
    StatusCard card;
    // Outside a multiple selection only the last job matters; during one, job progress is not
    // shown at all.
    if (input.selectMode == SelectMode::None) {
        if (!input.lastJob) {
            return card;
        }
        switch (input.lastJob->state) {
            case JobState::InProgress:
                card.kind = StatusCardKind::InProgress;
                card.title = QStringLiteral("准备中");
                card.subtitle =
                    QStringLiteral("速度:  ") + formatFileSize(input.lastJob->speed) + "/秒";
                break;
            case JobState::Done:
                card.kind = StatusCardKind::Done;
                card.title = QStringLiteral("操作成功!");
                card.subtitle = QStringLiteral("Finished");
                break;
            case JobState::Failed:
                card.kind = StatusCardKind::Failed;
                card.title = QStringLiteral("传输失败");
                card.subtitle = QStringLiteral("Failed");
                break;
            case JobState::None:
                break;
        }
        return card;
    }
    const bool hasSelection = input.selectionIsLocal.has_value();
    QString side;
    if (hasSelection) {
        side = *input.selectionIsLocal ? QStringLiteral(" [本地]") : QStringLiteral(" [远程]");
    }
    const int count = hasSelection ? input.selectionCount : 0;
    card.subtitle = QString::number(count) + QStringLiteral(" 项") + side;
    card.offersSwitch = true;
    // Three entries selected in Local mode while the remote pane is shown give a Paste card with
    // "3 项 [本地]"; switching back to the local pane gives the Selected card with delete enabled.
    const bool selectionPaneShown = input.showLocal ? input.selectMode == SelectMode::Local
                                                    : input.selectMode == SelectMode::Remote;
    if (hasSelection && count > 0 && !selectionPaneShown) {
        card.kind = StatusCardKind::Paste;
        card.title = QStringLiteral("粘贴");
        card.offersPaste = true;
        return card;
    }
    // Also reached with nothing selected yet: the card then reads "0 项" and its delete is offered
    // but disabled.
    card.kind = StatusCardKind::Selected;
    card.title = QStringLiteral("已选择");
    card.offersDelete = true;
    card.deleteEnabled = hasSelection && count > 0;
    return card;
}

}  // namespace app
