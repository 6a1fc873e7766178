// The one place where the file manager reads and changes this device's files: the home folder,
// folder listings in the listing form the panes and the peer read, deleting a file or an empty
// folder, creating a folder. The disk work runs on a thread pool, never on the UI thread.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>

#include "app/core/json/Json.h"
#include "app/core/json/JsonReads.h"

namespace app {

enum class HostPlatform { Linux, MacOs, Windows, Android, Other };

HostPlatform currentHostPlatform();

// The home folder by platform: HOME ("/home" without it) on Linux and macOS, UserProfile ("C://"
// without it) on Windows, "/sdcard" on Android, the empty text elsewhere. env gives a variable's
// value, nothing when it is not set; an empty value counts as not set.
QString homeFolderFor(HostPlatform platform,
                      const std::function<std::optional<QString>(const char* name)>& env);

class FileSystemService : public QObject {
    Q_OBJECT
public:
    // showSnack: a notice to this device's user (title, text).
    FileSystemService(QThreadPool& pool,
                      std::function<void(const QString& title, const QString& text)> showSnack,
                      QObject* parent = nullptr);

    static QString localHomeFolder();

    // {"path", "id": 0, "entries"} of the folder's direct entries in the file system's order, or
    // why it could not be read. The empty path is the home folder. Without showHidden, names
    // that begin with "." are left out. A link is described by what it points to; a link that
    // points nowhere is listed as what it is, a link.
    QCoro::Task<JsonRead<Json>> listLocalDirectory(QString path, bool showHidden = true);
    // The listing read on the calling thread: what the above runs on the pool.
    static JsonRead<Json> readLocalListing(const QString& path, bool showHidden);

    // Each is true when the file system did it. Only a deleted file is reported to the user.
    QCoro::Task<bool> deleteLocalFile(QString path);
    // An empty folder only.
    QCoro::Task<bool> deleteLocalDirectory(QString path);
    // Its parent must exist; an existing folder is reported to the user and left as it is.
    QCoro::Task<bool> createLocalFolder(QString path);

private:
    QThreadPool& pool_;
    std::function<void(const QString&, const QString&)> showSnack_;
};

}  // namespace app
