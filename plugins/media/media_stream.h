// A local media stream: the captures started by one getDisplayMedia or getUserMedia call. It
// lives until stopStream, independent of the peer connections its tracks feed.
#pragma once

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

#include "plugins/media/capture_track.h"

namespace mediaplugin {

class MediaStream {
public:
    explicit MediaStream(QString id) : id_(std::move(id)) {}

    const QString& id() const { return id_; }
    void addTrack(std::unique_ptr<CaptureTrack> track) { tracks_.push_back(std::move(track)); }
    const std::vector<std::unique_ptr<CaptureTrack>>& tracks() const { return tracks_; }
    const CaptureTrack* track(const QString& trackId) const;
    CaptureTrack* track(const QString& trackId);
    // {streamId, tracks: [{trackId, kind}]}, the answer of the capture methods.
    QVariantMap describe() const;

private:
    QString id_;
    std::vector<std::unique_ptr<CaptureTrack>> tracks_;
};

}  // namespace mediaplugin
