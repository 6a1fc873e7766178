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

    // A camera track remembers the device it shows (its key; empty for a generated picture), so
    // that it can move on to the next camera. Other tracks are no camera.
    void markCamera(QString deviceKey);
    bool isCamera() const { return camera_; }
    const QString& deviceKey() const { return deviceKey_; }

    // Takes the picture from another device's source element (floating; the track takes it)
    // followed by tail, into the same fan-out: the senders the track feeds go on without
    // noticing. The old capture stops first (a camera may not be opened twice); when the new one
    // does not start, the old one is started again and false comes back with *error.
    bool switchSource(GstElement* source, const QString& tail, QString deviceKey, QString* error);

private:
    CaptureTrack() = default;

    // A started capture pipeline whose sink feeds the fan-out, or null with *error.
    GstElement* launch(const QString& description, GstElement* source, QString* error) const;

    QString id_;
    QString kind_;
    VideoFormat format_;
    bool camera_ = false;
    QString deviceKey_;
    GstElement* pipeline_ = nullptr;
    std::shared_ptr<TrackFanOut> fanOut_ = std::make_shared<TrackFanOut>();
};

}  // namespace mediaplugin
