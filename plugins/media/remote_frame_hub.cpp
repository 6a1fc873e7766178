/*
 * Maps track IDs to frame slots and, separately, to watcher counts, and signals the items when
 * either a frame or a track change concerns them. The two tables are independent: removing a track
 * keeps its count, so a slot added later under the same ID is switched on at once if items still
 * watch it.
 */
#include "plugins/media/remote_frame_hub.h"

namespace mediaplugin {

RemoteFrameHub* RemoteFrameHub::of(QObject* qmlEngine) {
    return qmlEngine ? qmlEngine->findChild<RemoteFrameHub*>(QString(), Qt::FindDirectChildrenOnly)
                     : nullptr;
}

void RemoteFrameHub::addTrack(const QString& trackId, std::shared_ptr<VideoFrameSlot> slot) {
    if (slot) {
        slot->setWatched(watchers_.value(trackId) > 0);
    }
    // Stored before the signal, so that a handler calling slot() already finds it.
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

void RemoteFrameHub::watch(const QString& trackId) {
    const int count = ++watchers_[trackId];
    if (const auto found = slots_.value(trackId); found && count == 1) {
        found->setWatched(true);
    }
}

void RemoteFrameHub::unwatch(const QString& trackId) {
    const auto it = watchers_.find(trackId);
    if (it == watchers_.end()) {
        return;
    }
    // Going from 2 watchers to 1 leaves the slot on.
    if (--it.value() > 0) {
        return;
    }
    watchers_.erase(it);
    if (const auto found = slots_.value(trackId)) {
        found->setWatched(false);
    }
}

}  // namespace mediaplugin
