// Where the remote video items find the frames of the tracks they show: the decoders of every
// peer connection register a frame slot per remote video track here, and tell the hub (on the UI
// thread) when a new frame is waiting. One hub per media plug-in; it is a child of the QML engine
// so that the items made by that engine can find it (see RemoteVideoItem).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "plugins/media/video_frame_slot.h"

namespace mediaplugin {

class RemoteFrameHub : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The hub of the plug-in that runs in this QML engine, or null.
    static RemoteFrameHub* of(QObject* qmlEngine);

    void addTrack(const QString& trackId, std::shared_ptr<VideoFrameSlot> slot);
    void removeTrack(const QString& trackId);
    std::shared_ptr<VideoFrameSlot> slot(const QString& trackId) const;

    // UI thread: a new frame of the track waits in its slot.
    void notifyFrame(const QString& trackId);

    // A shown item starts or stops watching a track. The track's slot takes frames only while
    // someone watches, so a hidden video costs no conversion, upload or redraw. Counted, since
    // two items may show one track; a track added later starts with the count it already has.
    void watch(const QString& trackId);
    void unwatch(const QString& trackId);
    int watchers(const QString& trackId) const { return watchers_.value(trackId); }

Q_SIGNALS:
    void frameReady(const QString& trackId);
    // A track was added or removed.
    void tracksChanged(const QString& trackId);

private:
    QHash<QString, std::shared_ptr<VideoFrameSlot>> slots_;
    QHash<QString, int> watchers_;
};

}  // namespace mediaplugin
