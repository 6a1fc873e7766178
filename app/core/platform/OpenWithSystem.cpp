/*
 * Turns a local path into a file URL and asks the URL launcher plug-in to open it with the
 * desktop. pathToOpen picks the target, and openWithSystem sends it and waits for the answer. An
 * empty target ends the call before the channel is used.
 */
#include "app/core/platform/OpenWithSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

namespace app {

QString pathToOpen(const QString& path, bool folder) {
    if (path.isEmpty()) {
        return {};
    }
    // Cleaning first removes a trailing slash, which matters for the folder case: "/a/b/" becomes
    // "/a/b", whose holder is "/a". Uncleaned, the part after the last slash would be empty and
    // "/a/b" itself would be returned.
    const QString clean = QDir::cleanPath(path);
    return folder ? QFileInfo(clean).absolutePath() : clean;
}

QCoro::Task<bool> openWithSystem(telmora::Messenger* messenger, QString path, bool folder) {
    const QString target = pathToOpen(path, folder);
    if (target.isEmpty()) {
        AppLog::logger().warn("openWithSystem: no path");
        co_return false;
    }
    const QString channel = QStringLiteral(kUrlLauncherChannel);
    const QString method = QStringLiteral("launch");
    // fromLocalFile() treats the whole text as a path, and full encoding keeps it one: a space
    // becomes %20 and a '#' becomes %23 instead of starting a fragment.
    const QVariant arguments = QVariantMap{
        {QStringLiteral("url"), QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded)}};
    const telmora::MethodResult answer =
        co_await callChannel(messenger, channel, method, arguments);
    const bool launched = answer.ok() && answer.value().toBool();
    if (!launched) {
        AppLog::logger().warn("openWithSystem: {} was not opened {}", target.toStdString(),
                              answer.error().code.toStdString());
    }
    co_return launched;
}

}  // namespace app
