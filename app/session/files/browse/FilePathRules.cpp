/*
 * Splits and joins paths as text alone, without looking at the disk, so a pane can handle paths of
 * a device with other rules than this one. Nearly all of it rests on rootLength, which says how
 * many leading characters form the root. The functions that trim or cut use that length as a lower
 * bound and so never eat into a root.
 */
#include "app/session/files/browse/FilePathRules.h"

namespace app {

namespace {

const QChar kBackslash = QLatin1Char('\\');
const QChar kSlash = QLatin1Char('/');

QChar writtenSeparator(PathStyle style) {
    return style == PathStyle::Windows ? kBackslash : kSlash;
}

bool isDriveLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Where the component after position `from` ends: the next separator or the end of path.
qsizetype componentEnd(PathStyle style, const QString& path, qsizetype from) {
    qsizetype i = from;
    while (i < path.size() && !isPathSeparator(style, path[i])) {
        ++i;
    }
    return i;
}

// Returns 1 for "/a", 3 for "C:\x", 2 for "C:x" and 0 for a relative path. For "\\srv\share\x" it
// is 12, which takes in the separator after the share.
qsizetype rootLength(PathStyle style, const QString& path) {
    if (path.isEmpty()) {
        return 0;
    }
    if (style == PathStyle::Posix) {
        return path[0] == kSlash ? 1 : 0;
    }
    if (path.size() >= 2 && isPathSeparator(style, path[0]) && isPathSeparator(style, path[1])) {
        // \\server\share: the root takes the server, the share and the separator after it.
        const qsizetype serverEnd = componentEnd(style, path, 2);
        // A server without a share, such as "\\srv", counts as root in full, so it has no parent
        // other than itself.
        if (serverEnd >= path.size()) {
            return path.size();
        }
        const qsizetype shareEnd = componentEnd(style, path, serverEnd + 1);
        return shareEnd < path.size() ? shareEnd + 1 : shareEnd;
    }
    if (isPathSeparator(style, path[0])) {
        return 1;
    }
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == QLatin1Char(':')) {
        return path.size() >= 3 && isPathSeparator(style, path[2]) ? 3 : 2;
    }
    return 0;
}

// path without the separators that end it, its root left whole.
QString withoutTrailingSeparators(PathStyle style, const QString& path) {
    // Stopping at the root matters for drives: "C:\" cut down to "C:" would mean the drive's
    // current folder instead of its root.
    const qsizetype root = rootLength(style, path);
    qsizetype end = path.size();
    while (end > root && isPathSeparator(style, path[end - 1])) {
        --end;
    }
    return path.left(end);
}

}  // namespace

PathStyle localPathStyle() {
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

bool isPathSeparator(PathStyle style, QChar c) {
    return c == kSlash || (style == PathStyle::Windows && c == kBackslash);
}

QString pathRoot(PathStyle style, const QString& path) {
    return path.left(rootLength(style, path));
}

bool isAbsolutePath(PathStyle style, const QString& path) {
    const qsizetype root = rootLength(style, path);
    // "C:" and "C:x" name the drive's current folder, not its root.
    return root > 0 && !(style == PathStyle::Windows && root == 2 && path[1] == QLatin1Char(':'));
}

bool isRootPath(PathStyle style, const QString& path) {
    const qsizetype root = rootLength(style, path);
    if (root == 0) {
        return false;
    }
    for (qsizetype i = root; i < path.size(); ++i) {
        if (!isPathSeparator(style, path[i])) {
            return false;
        }
    }
    return true;
}

QString joinPath(PathStyle style, const QString& folder, const QString& name) {
    // With an empty folder the name stands alone. A separator put before it would turn a relative
    // name into an absolute path.
    if (isAbsolutePath(style, name) || folder.isEmpty()) {
        return name;
    }
    if (isPathSeparator(style, folder.back())) {
        return folder + name;
    }
    return folder + writtenSeparator(style) + name;
}

// "/a/b/" is first trimmed to "/a/b", then cut after the last separator to "/a/", and trimmed
// again to "/a". For "C:\x" the cut leaves "C:\", which the root bound keeps whole.
QString parentPath(PathStyle style, const QString& path) {
    const QString trimmed = withoutTrailingSeparators(style, path);
    const qsizetype root = rootLength(style, trimmed);
    if (trimmed.size() <= root) {
        return trimmed;
    }
    qsizetype cut = trimmed.size();
    while (cut > root && !isPathSeparator(style, trimmed[cut - 1])) {
        --cut;
    }
    return withoutTrailingSeparators(style, trimmed.left(cut));
}

QString lastPathComponent(PathStyle style, const QString& path) {
    const QString trimmed = withoutTrailingSeparators(style, path);
    const qsizetype root = rootLength(style, trimmed);
    if (trimmed.size() <= root) {
        return trimmed;
    }
    qsizetype start = trimmed.size();
    while (start > root && !isPathSeparator(style, trimmed[start - 1])) {
        --start;
    }
    return trimmed.mid(start);
}

// The prefix must end at a component boundary: the texts are equal, the folder ends with a
// separator, or one follows it in the path. The equality test comes first, so the last lookup has
// a character to read. Text is compared exactly, so "C:/a/b" is not below "C:\a".
bool isPathAtOrBelow(PathStyle style, const QString& path, const QString& folder) {
    if (folder.isEmpty() || !path.startsWith(folder)) {
        return false;
    }
    return path.size() == folder.size() || isPathSeparator(style, folder.back()) ||
           isPathSeparator(style, path.at(folder.size()));
}

QStringList splitPath(PathStyle style, const QString& path) {
    QStringList parts;
    const qsizetype root = rootLength(style, path);
    if (root > 0) {
        parts.append(path.left(root));
    }
    qsizetype i = root;
    while (i < path.size()) {
        const qsizetype end = componentEnd(style, path, i);
        // Doubled separators give empty components, which are left out: in "/a//b" the scan finds
        // nothing at position 3 and moves on to "b".
        if (end > i) {
            parts.append(path.mid(i, end - i));
        }
        i = end + 1;
    }
    return parts;
}

// "/C:/Users" becomes "C:/Users\": inner slashes stay, as Windows rules accept both separators. A
// path without a leading "/" comes back unchanged.
QString windowsPathFromSlashForm(const QString& path) {
    if (path.size() < 2 || path[0] != kSlash) {
        return path;
    }
    QString rewritten = path.mid(1);
    if (!rewritten.endsWith(kBackslash)) {
        rewritten += kBackslash;
    }
    return rewritten;
}

}  // namespace app
