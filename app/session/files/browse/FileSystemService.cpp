/*
 * Lists, deletes and creates files and folders on this device. The disk work runs on a thread
 * pool, in lambdas that hold copies of their arguments, while the calling coroutine waits for the
 * result. An empty result from the pool means that the work was cancelled, and it is treated as a
 * failure. Listings come back as JSON in the form that DirectoryListing reads. Creating a folder
 * or deleting a file also shows a short notice, provided the service still exists by then.
 */
#include "app/session/files/browse/FileSystemService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <filesystem>
#include <system_error>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/BackgroundWork.h"
#include "app/session/files/browse/FileEntry.h"

namespace app {

namespace {

const QString kNoticeTitle = QStringLiteral("提示");

// Windows paths are wide text, while elsewhere they are bytes in the encoding Qt uses for file
// names. fromFsPath is the reverse and must use the same encoding, or listed names would not lead
// back to their files.
std::filesystem::path toFsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromFsPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

// A time that cannot be read becomes 0, because the listing's reader insists on an integer.
qint64 secondsSinceEpoch(const QDateTime& time) {
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}

// mkdir reports false for a folder that is already there just as for a real failure. The third
// value lets createLocalFolder tell the two apart.
enum class FolderCreation { Created, Exists, Refused };

}  // namespace

// Android has to be tested before Linux, because Qt defines the Linux macro on Android as well.
HostPlatform currentHostPlatform() {
#if defined(Q_OS_ANDROID)
    return HostPlatform::Android;
#elif defined(Q_OS_WIN)
    return HostPlatform::Windows;
#elif defined(Q_OS_MACOS)
    return HostPlatform::MacOs;
#elif defined(Q_OS_LINUX)
    return HostPlatform::Linux;
#else
    return HostPlatform::Other;
#endif
}

// The platform and the environment are passed in, so the result depends on the arguments alone. A
// variable that is set but empty counts as unset: on Linux an empty HOME gives "/home".
QString homeFolderFor(HostPlatform platform,
                      const std::function<std::optional<QString>(const char* name)>& env) {
    const auto variable = [&env](const char* name, const QString& fallback) {
        const std::optional<QString> value = env(name);
        return value && !value->isEmpty() ? *value : fallback;
    };
    switch (platform) {
        case HostPlatform::Linux:
        case HostPlatform::MacOs:
            return variable("HOME", QStringLiteral("/home"));
        case HostPlatform::Windows:
            return variable("UserProfile", QStringLiteral("C://"));
        case HostPlatform::Android:
            return QStringLiteral("/sdcard");
        case HostPlatform::Other:
            break;
    }
    return {};
}

FileSystemService::FileSystemService(
    QThreadPool& pool, std::function<void(const QString& title, const QString& text)> showSnack,
    QObject* parent)
    : QObject(parent), pool_(pool), showSnack_(std::move(showSnack)) {}

QString FileSystemService::localHomeFolder() {
    return homeFolderFor(currentHostPlatform(), [](const char* name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name)) {
            return std::nullopt;
        }
        return qEnvironmentVariable(name);
    });
}

// Runs on a pool thread and uses no state of the service object. An empty request means the home
// folder.
JsonRead<Json> FileSystemService::readLocalListing(const QString& requested, bool showHidden) {
    using Read = JsonRead<Json>;
    const QString path = requested.isEmpty() ? localHomeFolder() : requested;
    std::error_code error;
    // With an error code the iterator reports a missing or forbidden folder through the code
    // instead of throwing.
    std::filesystem::directory_iterator it(toFsPath(path), error);
    if (error) {
        return Read::failed(QString::fromStdString(error.message()));
    }
    Json entries = Json::array();
    // A failing increment turns the iterator into the end iterator, so the loop simply stops. The
    // check after the loop is what tells this from a normal end, and it discards the partial list.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        const QString name = fromFsPath(it->path().filename());
        const bool dotName = name.startsWith(QLatin1Char('.'));
        if (dotName && !showHidden) {
            continue;
        }
        const QString full = fromFsPath(it->path());
        const QFileInfo info(full);
        int entryType = kEntryOther;
        // The dot is tested before the kind, so a folder named ".config" gets 3, not 2.
        if (dotName) {
            entryType = kEntryDotName;
        } else if (info.isDir()) {
            entryType = kEntryFolder;
        }
        // An entry whose status cannot be read (gone meanwhile, a name that does not decode, no
        // access) is still listed, as a plain entry without time or size: one such entry must
        // not hide the whole folder. A link that points nowhere is described by the link itself.
        if (!info.exists() && !info.isSymLink()) {
            AppLog::logger().warn("cannot read {}", full.toStdString());
        }
        FileEntry entry;
        entry.entryType = entryType;
        entry.modifiedTime = secondsSinceEpoch(info.fileTime(QFileDevice::FileModificationTime));
        entry.name = name;
        entry.path = full;
        entry.size = info.exists() ? info.size() : 0;
        entries.push_back(entry.toJson());
    }
    if (error) {
        return Read::failed(QString::fromStdString(error.message()));
    }
    Json listing = Json::object();
    // This is the folder actually read, so a pane that asked with an empty path learns its home
    // folder here. The id is written because the reader requires one.
    listing["path"] = path.toStdString();
    listing["id"] = 0;
    listing["entries"] = std::move(entries);
    return {std::move(listing), {}};
}

QCoro::Task<JsonRead<Json>> FileSystemService::listLocalDirectory(QString path, bool showHidden) {
    // The work and its task are named: GCC 12 destroys a temporary of a co_await expression
    // twice, and the work holds a copy of path.
    auto work = [path, showHidden] { return readLocalListing(path, showHidden); };
    auto reading = runInBackground(pool_, std::move(work));
    std::optional<JsonRead<Json>> read = co_await std::move(reading);
    if (!read) {
        co_return JsonRead<Json>::failed(QStringLiteral("the listing was cancelled"));
    }
    co_return std::move(*read);
}

QCoro::Task<bool> FileSystemService::deleteLocalFile(QString path) {
    AppLog::logger().info("{}", path.toStdString());
    AppLog::logger().info("is Local");
    QPointer<FileSystemService> self(this);
    auto work = [path] { return QFile::remove(path); };
    auto removing = runInBackground(pool_, std::move(work));
    const std::optional<bool> removed = co_await std::move(removing);
    // A cancelled deletion and a refused one are handled alike: logged, and reported as false.
    if (!removed.value_or(false)) {
        AppLog::logger().warn("deleting {} failed", path.toStdString());
        co_return false;
    }
    // The service may have been destroyed while the file was being removed. The notice is skipped
    // then, but the file is gone, so the result stays true.
    if (self) {
        self->showSnack_(kNoticeTitle, QStringLiteral("操作成功"));
    }
    co_return true;
}

QCoro::Task<bool> FileSystemService::deleteLocalDirectory(QString path) {
    AppLog::logger().info("{}", path.toStdString());
    // rmdir removes empty folders only; one with anything in it is left as it is and gives false.
    // No member is used after the wait, so no guarded pointer is needed here.
    auto work = [path] { return QDir().rmdir(path); };
    auto removing = runInBackground(pool_, std::move(work));
    const std::optional<bool> removed = co_await std::move(removing);
    if (!removed.value_or(false)) {
        AppLog::logger().warn("removing the folder {} failed", path.toStdString());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> FileSystemService::createLocalFolder(QString path) {
    QPointer<FileSystemService> self(this);
    auto work = [path] {
        // Only a folder counts as existing. If a file has that name, mkdir fails and the result is
        // Refused, as it is when the parent folder is missing.
        if (QFileInfo(path).isDir()) {
            return FolderCreation::Exists;
        }
        return QDir().mkdir(path) ? FolderCreation::Created : FolderCreation::Refused;
    };
    auto creating = runInBackground(pool_, std::move(work));
    const std::optional<FolderCreation> outcome = co_await std::move(creating);
    const FolderCreation result = outcome.value_or(FolderCreation::Refused);
    if (result == FolderCreation::Refused) {
        AppLog::logger().warn("creating the folder {} failed", path.toStdString());
        co_return false;
    }
    if (self) {
        self->showSnack_(kNoticeTitle, result == FolderCreation::Exists
                                           ? QStringLiteral("已经存在")
                                           : QStringLiteral("创建成功"));
    }
    // An existing folder brings up a notice but returns false: true means that this call made the
    // folder.
    co_return result == FolderCreation::Created;
}

}  // namespace app
