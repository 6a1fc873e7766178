/*
 * Builds the sending branch of one track and joins it to webrtcbin, then lets the track behind it
 * be swapped without touching that link. create parses the bin, fixes its SSRC, requests a
 * webrtcbin pad with matching caps and links the two. After that, setTrack connects a TrackFanOut
 * to the branch's appsrc, and setPayloadType adapts the RTP numbering to what was negotiated. The
 * destructor also serves as the cleanup when create fails part-way.
 */
#include "plugins/media/rtp_sender.h"

#include <gst/webrtc/webrtc.h>

#include <QRandomGenerator>

namespace mediaplugin {

namespace {

// Looks only at the plug-in registry; no encoder is made. The factory found is a reference that
// has to be dropped.
VideoEncoder availableEncoder() {
    // x264 (gstreamer1.0-plugins-ugly) when installed; openh264 otherwise.
    GstElementFactory* factory = gst_element_factory_find("x264enc");
    if (factory) {
        gst_object_unref(factory);
        return VideoEncoder::X264;
    }
    return VideoEncoder::OpenH264;
}

}  // namespace

// Any kind other than "video" is built as audio. On failure the result is null and the reason is
// written to error, which must not be null.
std::unique_ptr<RtpSender> RtpSender::create(GstElement* pipeline, GstElement* webrtc,
                                             const QString& kind, QString* error) {
    const bool video = kind == QLatin1String("video");
    const int payloadType = video ? kVideoPayloadType : kAudioPayloadType;
    const QString description = video ? videoSenderDescription(availableEncoder(), payloadType)
                                      : audioSenderDescription(payloadType);
    GError* parseError = nullptr;
    GstElement* bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &parseError);
    if (!bin) {
        *error = QStringLiteral("cannot build the %1 sender: %2")
                     .arg(kind, QString::fromUtf8(parseError ? parseError->message : "?"));
        g_clear_error(&parseError);
        return nullptr;
    }
    // From here on an early return destroys the sender, whose destructor drops the references
    // gathered so far; its fields are therefore filled in as soon as each value exists.
    std::unique_ptr<RtpSender> sender(new RtpSender);
    sender->kind_ = kind;
    sender->pipeline_ = pipeline;
    sender->webrtc_ = webrtc;
    sender->bin_ = bin;
    sender->payloadType_ = payloadType;
    sender->appsrc_ = gst_bin_get_by_name(GST_BIN(bin), "source");
    gst_bin_add(GST_BIN(pipeline), bin);

    // A fixed SSRC, announced in the description (a=ssrc): with everything bundled on one
    // transport, the receiving webrtcbin tells the tracks apart by it.
    const guint ssrc = QRandomGenerator::global()->generate() | 1u;
    // The lowest bit is forced on, so the SSRC is never 0 (a random 4 becomes 5). The payloader
    // must send the same value that the caps below announce.
    if (GstElement* payloader = gst_bin_get_by_name(GST_BIN(bin), "payloader")) {
        g_object_set(payloader, "ssrc", ssrc, nullptr);
        gst_object_unref(payloader);
    }
    // The pad's caps are the codec preferences: webrtcbin makes a transceiver for the pad, and
    // the first offer carries the codec even before any frame was sent.
    const QString capsText =
        transceiverCaps(kind, payloadType) + QStringLiteral(",ssrc=(uint)%1").arg(ssrc);
    GstCaps* caps = gst_caps_from_string(capsText.toUtf8().constData());
    GstPadTemplate* padTemplate =
        gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(webrtc), "sink_%u");
    // Requesting the pad with caps gives webrtcbin the codec at once. The pad and its transceiver
    // come back as references that the destructor releases.
    sender->webrtcPad_ = gst_element_request_pad(webrtc, padTemplate, nullptr, caps);
    if (sender->webrtcPad_) {
        g_object_get(sender->webrtcPad_, "transceiver", &sender->transceiver_, nullptr);
    }
    if (!sender->transceiver_) {
        gst_caps_unref(caps);
        *error = QStringLiteral("webrtcbin made no %1 transceiver").arg(kind);
        return nullptr;
    }
    g_object_set(sender->transceiver_, "codec-preferences", caps, nullptr);
    gst_caps_unref(caps);

    GstPad* binPad = gst_element_get_static_pad(bin, "src");
    const GstPadLinkReturn linked = gst_pad_link(binPad, sender->webrtcPad_);
    gst_object_unref(binPad);
    if (linked != GST_PAD_LINK_OK) {
        *error = QStringLiteral("cannot link the %1 sender to webrtcbin (%2)")
                     .arg(kind, QString::fromUtf8(gst_pad_link_get_name(linked)));
        return nullptr;
    }
    // Started only once linked, so that the branch does not push into an open pad.
    gst_element_sync_state_with_parent(bin);
    return sender;
}

// The track is detached while the appsrc reference is still held. The request pad is released
// before its own reference is dropped, and webrtcbin must still exist at that point.
RtpSender::~RtpSender() {
    // No more frames from the track before the branch goes.
    if (track_ && appsrc_) {
        track_->detach(appsrc_);
    }
    if (appsrc_) {
        gst_object_unref(appsrc_);
    }
    if (transceiver_) {
        gst_object_unref(transceiver_);
    }
    if (bin_) {
        // The pipeline is stopped by the connection; the branch goes with it. A branch that
        // failed half-way is taken out here.
        if (webrtcPad_) {
            gst_element_release_request_pad(webrtc_, webrtcPad_);
        }
    }
    if (webrtcPad_) {
        gst_object_unref(webrtcPad_);
    }
}

// Replaces the track being sent; the old one is detached first so that two tracks do not feed one
// appsrc. A null track leaves the branch linked but idle, with an empty track ID.
void RtpSender::setTrack(const QString& trackId, std::shared_ptr<TrackFanOut> track,
                         const VideoFormat& format) {
    if (track_) {
        track_->detach(appsrc_);
    }
    trackId_ = track ? trackId : QString();
    track_ = std::move(track);
    if (!track_) {
        return;
    }
    // The encoder is set before the track is attached, so the first frame is already coded at the
    // right rate. A format without a width keeps the encoder's present settings.
    if (kind_ == QLatin1String("video") && format.width > 0) {
        GstElement* encoder = gst_bin_get_by_name(GST_BIN(bin_), "encoder");
        if (encoder) {
            const int kbps = videoBitrateKbps(format);
            const int keyInterval = keyFrameInterval(format.frameRate);
            // The property tells x264enc from openh264enc, whose units differ: x264enc takes
            // kbit/s and openh264enc bit/s, so 2000 kbit/s is passed as 2000 or as 2000000.
            if (g_object_class_find_property(G_OBJECT_GET_CLASS(encoder), "key-int-max")) {
                g_object_set(encoder, "bitrate", guint(kbps), "key-int-max", guint(keyInterval),
                             nullptr);
            } else {
                g_object_set(encoder, "bitrate", guint(kbps * 1000), "gop-size", guint(keyInterval),
                             nullptr);
            }
            gst_object_unref(encoder);
        }
    }
    track_->attach(appsrc_);
}

void RtpSender::setPayloadType(int payloadType) {
    // RTP has seven bits for the payload type, hence 0 to 127; values outside are ignored.
    if (payloadType == payloadType_ || payloadType < 0 || payloadType > 127) {
        return;
    }
    payloadType_ = payloadType;
    GstElement* payloader = gst_bin_get_by_name(GST_BIN(bin_), "payloader");
    GstElement* rtpCaps = gst_bin_get_by_name(GST_BIN(bin_), "rtpcaps");
    if (payloader) {
        g_object_set(payloader, "pt", guint(payloadType), nullptr);
        gst_object_unref(payloader);
    }
    // The caps filter has to follow the payloader, or the two would disagree on the payload type
    // and negotiation would fail.
    if (rtpCaps) {
        GstCaps* caps =
            gst_caps_from_string(senderRtpCaps(kind_, payloadType).toUtf8().constData());
        g_object_set(rtpCaps, "caps", caps, nullptr);
        gst_caps_unref(caps);
        gst_object_unref(rtpCaps);
    }
}

}  // namespace mediaplugin
