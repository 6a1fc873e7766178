// How a pane joins and splits its paths. A pane follows the rules of the device whose files it
// shows, which need not be this one: POSIX ("/" only) or Windows (both "\" and "/" separate, "\"
// is written; roots such as "C:\", "\" and "\\server\share").
#pragma once

#include <QString>
#include <QStringList>

namespace app {

enum class PathStyle { Posix, Windows };

// The rules of the device this program runs on.
PathStyle localPathStyle();

bool isPathSeparator(PathStyle style, QChar c);

// The root that path begins with ("/", "C:\", "\\server\share\"), or the empty text for a
// relative path. A Windows drive without a separator ("C:", "C:x") is a root of its own that is
// relative to that drive's current folder.
QString pathRoot(PathStyle style, const QString& path);

bool isAbsolutePath(PathStyle style, const QString& path);

// path is nothing but its root (trailing separators allowed).
bool isRootPath(PathStyle style, const QString& path);

// name alone when it is absolute; else folder, a separator unless folder is empty or already ends
// with one, and name.
QString joinPath(PathStyle style, const QString& folder, const QString& name);

// The folder that holds path; the parent of a root is the root itself, and a relative path of
// one component has the empty text as its parent.
QString parentPath(PathStyle style, const QString& path);

// path is folder itself or lies below it, component by component: "/a/bc" is not below "/a/b".
bool isPathAtOrBelow(PathStyle style, const QString& path, const QString& folder);

// The last component ("b" for "/a/b/"); a root gives itself.
QString lastPathComponent(PathStyle style, const QString& path);

// The root (when there is one) then every component: "/a/b" gives "/", "a", "b".
QStringList splitPath(PathStyle style, const QString& path);

// A Windows pane given a path of the POSIX form "/C:" opens the drive "C:\": the leading "/" goes
// and a "\" ends the path. "/" alone stays as it is.
QString windowsPathFromSlashForm(const QString& path);

}  // namespace app
