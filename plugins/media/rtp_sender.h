// The sender of one transceiver: an appsrc fed by a local track, the encoder, the payloader, linked
// to the transceiver's sink pad of webrtcbin. It is built when the transceiver is added, so that
// attaching, replacing or detaching a track later only changes what feeds the appsrc and never
// needs a new negotiation.
#pragma once

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QString>
#include <memory>

#include "plugins/media/pipeline_descriptions.h"
#include "plugins/media/track_fan_out.h"

namespace mediaplugin {

class RtpSender {
public:
    // Builds the branch in the pipeline and links it to a new sink pad of webrtcbin whose
    // transceiver gets the codec preferences of the kind. Null (with *error) on failure.
    static std::unique_ptr<RtpSender> create(GstElement* pipeline, GstElement* webrtc,
                                             const QString& kind, QString* error);
    ~RtpSender();
    RtpSender(const RtpSender&) = delete;
    RtpSender& operator=(const RtpSender&) = delete;

    const QString& kind() const { return kind_; }
    GstWebRTCRTPTransceiver* transceiver() const { return transceiver_; }
    const QString& trackId() const { return trackId_; }

    // Feeds the sender from this track (null: sends nothing). The video format sets the bit rate
    // and the key frame interval.
    void setTrack(const QString& trackId, std::shared_ptr<TrackFanOut> track,
                  const VideoFormat& format);
    // The payload type the negotiation settled on for this sender's codec.
    void setPayloadType(int payloadType);

private:
    RtpSender() = default;

    QString kind_;
    GstElement* pipeline_ = nullptr;
    GstElement* webrtc_ = nullptr;
    GstElement* bin_ = nullptr;
    GstElement* appsrc_ = nullptr;
    GstPad* webrtcPad_ = nullptr;
    GstWebRTCRTPTransceiver* transceiver_ = nullptr;
    int payloadType_ = 0;
    QString trackId_;
    std::shared_ptr<TrackFanOut> track_;
};

}  // namespace mediaplugin
