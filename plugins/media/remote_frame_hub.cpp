#include "plugins/media/remote_frame_hub.h"

namespace mediaplugin {

RemoteFrameHub* RemoteFrameHub::of(QObject* qmlEngine) {
    return qmlEngine ? qmlEngine->findChild<RemoteFrameHub*>(QString(), Qt::FindDirectChildrenOnly)
                     : nullptr;
}

void RemoteFrameHub::addTrack(const QString& trackId, std::shared_ptr<VideoFrameSlot> slot) {
    slots_.insert(trackId, std::move(slot));
    Q_EMIT tracksChanged(trackId);
}

void RemoteFrameHub::removeTrack(const QString& trackId) {
    if (slots_.remove(trackId) > 0) {
        Q_EMIT tracksChanged(trackId);
    }
}

std::shared_ptr<VideoFrameSlot> RemoteFrameHub::slot(const QString& trackId) const {
    return slots_.value(trackId);
}

void RemoteFrameHub::notifyFrame(const QString& trackId) {
    if (slots_.contains(trackId)) {
        Q_EMIT frameReady(trackId);
    }
}

}  // namespace mediaplugin
