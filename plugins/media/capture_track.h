// One local track: a capture pipeline (screen, camera, microphone or a test source) whose appsink
// hands every frame to the track's fan-out, which feeds the senders it is attached to. The
// capture runs on its own, apart from any peer connection: a session can end and another start
// on the same capture.
#pragma once

#include <gst/gst.h>

#include <QString>
#include <memory>

#include "plugins/media/pipeline_descriptions.h"
#include "plugins/media/track_fan_out.h"

namespace mediaplugin {

class CaptureTrack {
public:
    // Starts a capture from a pipeline text ending in an appsink named after the kind, or from a
    // device's source element followed by such a text. Null (with *error) when it does not start.
    static std::unique_ptr<CaptureTrack> start(QString trackId, QString kind,
                                               const QString& description, VideoFormat format,
                                               QString* error, GstElement* source = nullptr);
    ~CaptureTrack();
    CaptureTrack(const CaptureTrack&) = delete;
    CaptureTrack& operator=(const CaptureTrack&) = delete;

    const QString& id() const { return id_; }
    const QString& kind() const { return kind_; }
    const VideoFormat& format() const { return format_; }
    const std::shared_ptr<TrackFanOut>& fanOut() const { return fanOut_; }

private:
    CaptureTrack() = default;

    QString id_;
    QString kind_;
    VideoFormat format_;
    GstElement* pipeline_ = nullptr;
    std::shared_ptr<TrackFanOut> fanOut_ = std::make_shared<TrackFanOut>();
};

}  // namespace mediaplugin
