/*
 * Decides from a file channel's label and this side's role whether to take the channel and which
 * folder its file goes to. The controlling side matches the job id against its own pending
 * requests, while the host goes by its permission and then checks the destination path. The
 * functions keep no state and touch no files.
 */
#include "app/session/files/FileChannelAdmission.h"

namespace app {

namespace {

FileChannelAdmission refuse(QString why) {
    FileChannelAdmission admission;
    admission.refusal = std::move(why);
    return admission;
}

}  // namespace

FileChannelAdmission admitFileChannel(const FileJobLabel& label, bool isHost,
                                      bool fileManagementAllowed,
                                      const std::map<qint64, QString>& pendingRequests,
                                      PathStyle localStyle) {
    if (!isHost) {
        // The controlling side takes only the files it asked for, into the folder it named;
        // what the label says about the destination is not used.
        if (label.isQuickSendFile) {
            return refuse(QStringLiteral("a file this side did not ask for"));
        }
        const auto pending = pendingRequests.find(label.jobId);
        // The map is only read, so the entry is still pending after admission and removing it is
        // up to the caller.
        if (pending == pendingRequests.end()) {
            return refuse(QStringLiteral("no request of this side has job %1").arg(label.jobId));
        }
        FileChannelAdmission admission;
        admission.accepted = true;
        admission.targetFolder = pending->second;
        admission.ownsJob = true;
        return admission;
    }
    if (!fileManagementAllowed) {
        return refuse(QStringLiteral("file management is not allowed on this device"));
    }
    FileChannelAdmission admission;
    admission.accepted = true;
    if (label.isQuickSendFile) {
        return admission;  // always the receive folder, whatever "to" says
    }
    // allowEmpty keeps its default of false, so an empty destination is refused too. A root is
    // refused because it names no file inside a folder.
    if (!isAcceptablePeerPath(label.to, localStyle) || isRootPath(localStyle, label.to)) {
        return refuse(QStringLiteral("the destination is not an absolute file path"));
    }
    admission.targetFolder = parentPath(localStyle, label.to);
    return admission;
}

bool isAcceptablePeerPath(const QString& path, PathStyle localStyle, bool allowEmpty) {
    if (path.isEmpty()) {
        return allowEmpty;
    }
    if (path.contains(QChar(0)) || !isAbsolutePath(localStyle, path)) {
        return false;
    }
    // Whole components are compared: "/data/../etc" is refused, but a name such as "a..b" passes.
    for (const QString& part : splitPath(localStyle, path)) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

}  // namespace app
