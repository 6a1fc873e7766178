/*
 * Builds the receiving branch for a webrtcbin source pad and carries decoded pictures from it to a
 * frame slot. link works out the track's kind and ID, parses the matching receiver text into a bin
 * and, for video, has feedSlot hang two callbacks on that bin: a pad probe before the converter
 * that drops buffers while the slot is unwatched, and an appsink callback that wraps a sample in a
 * QImage and stores it. Both callbacks hold the slot through a shared pointer of their own, so it
 * lives as long as the branch can reach it.
 */
#include "plugins/media/remote_track_sink.h"

#include <gst/app/gstappsink.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <QImage>

#include "plugins/media/pipeline_descriptions.h"

namespace mediaplugin {

namespace {

// What the appsink callback needs for one track. It is allocated in feedSlot and owned by the
// appsink, which frees it through releaseSinkData.
struct SinkData {
    QString trackId;
    std::shared_ptr<VideoFrameSlot> frames;
    RemoteTrackSink::FrameNotice onFrame;
};

void releaseSinkData(void* data) {
    delete static_cast<SinkData*>(data);
}

// A decoded frame shown without a copy: the image reads the mapped buffer, which stays mapped
// (and out of the converter's pool) until the last copy of the image is gone, on whatever thread.
struct MappedFrame {
    GstVideoFrame frame;
    GstSample* sample;
};

// QImage calls this as its cleanup function, undoing the map and the sample reference taken in
// onNewSample.
void releaseMappedFrame(void* data) {
    auto* mapped = static_cast<MappedFrame*>(data);
    gst_video_frame_unmap(&mapped->frame);
    gst_sample_unref(mapped->sample);
    delete mapped;
}

// Runs on the streaming thread for a decoded picture. A sample that is missing or cannot be mapped
// is skipped with GST_FLOW_OK, because an error return would stop the branch for one bad frame.
GstFlowReturn onNewSample(GstAppSink* sink, void* data) {
    auto* sinkData = static_cast<SinkData*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) {
        return GST_FLOW_OK;
    }
    // Allocated on the heap since the image outlives this call. Until the QImage exists the
    // failure path has to release the sample and this struct by hand; afterwards the image owns
    // both, and releasing them here as well would free them twice.
    auto* mapped = new MappedFrame{{}, sample};
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) ||
        !gst_video_frame_map(&mapped->frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        gst_sample_unref(sample);
        delete mapped;
        return GST_FLOW_OK;
    }
    // BGRx is Qt's own 32-bit RGB: the scene graph uploads it as it is and, since it has no
    // alpha, draws the picture opaque (nothing under it is drawn or blended).
    QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
                 GST_VIDEO_FRAME_WIDTH(&mapped->frame), GST_VIDEO_FRAME_HEIGHT(&mapped->frame),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32,
                 &releaseMappedFrame, mapped);
    // A false result from store means the UI already has a notice pending, so a slow UI gets one
    // notice for several frames instead of a growing queue. An empty onFrame is allowed and simply
    // gives no notice.
    if (sinkData->frames->store(std::move(image)) && sinkData->onFrame) {
        sinkData->onFrame(sinkData->trackId);
    }
    return GST_FLOW_OK;
}

// Converting, handing over and drawing a picture nobody sees is the costly part of a frame; the
// decoder still runs, so the next picture after the video shows again needs no key frame.
GstPadProbeReturn dropUnwatched(GstPad*, GstPadProbeInfo*, void* data) {
    const auto& frames = *static_cast<std::shared_ptr<VideoFrameSlot>*>(data);
    return frames->watched() ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

void releaseProbeSlot(void* data) {
    delete static_cast<std::shared_ptr<VideoFrameSlot>*>(data);
}

bool factoryExists(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) {
        return false;
    }
    gst_object_unref(factory);
    return true;
}

// True when a sound server takes our audio (not so on headless test machines).
bool speakersAvailable() {
    GstElement* probe = gst_element_factory_make("pulsesink", nullptr);
    if (!probe) {
        return false;
    }
    // Reaching READY makes pulsesink connect to the sound server, so a failure here shows that
    // none answers. The element has to be back in NULL before its last reference is dropped.
    const bool ready = gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(probe, GST_STATE_NULL);
    gst_object_unref(probe);
    return ready;
}

// The media of the m-line in the remote description: the surest answer, since a transceiver made
// for a request pad may not know its kind and the pad has no caps yet when it is added.
QString kindInRemoteDescription(GstElement* webrtc, int mlineIndex) {
    if (!webrtc || mlineIndex < 0) {
        return {};
    }
    GstWebRTCSessionDescription* description = nullptr;
    g_object_get(webrtc, "remote-description", &description, nullptr);
    if (!description) {
        return {};
    }
    QString kind;
    // The index was checked for being negative above, so the cast cannot wrap. With two media
    // sections, index 1 is read and index 2 leaves the kind empty, which sends link to kindOf.
    if (guint(mlineIndex) < gst_sdp_message_medias_len(description->sdp)) {
        kind = QString::fromUtf8(
            gst_sdp_media_get_media(gst_sdp_message_get_media(description->sdp, mlineIndex)));
    }
    gst_webrtc_session_description_free(description);
    return kind;
}

// The fallback when the remote description gives no kind: first the transceiver's own kind, then
// the "media" field of the pad's caps. The result may be empty or some other media name, so the
// caller has to check it.
QString kindOf(GstPad* pad, GstWebRTCRTPTransceiver* transceiver) {
    if (transceiver) {
        GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
        g_object_get(transceiver, "kind", &kind, nullptr);
        if (kind == GST_WEBRTC_KIND_AUDIO) {
            return QStringLiteral("audio");
        }
        if (kind == GST_WEBRTC_KIND_VIDEO) {
            return QStringLiteral("video");
        }
    }
    // Before negotiation a pad has no current caps, so the caps it could carry are queried
    // instead. Either call returns a reference that is dropped below.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) {
        caps = gst_pad_query_caps(pad, nullptr);
    }
    QString media;
    if (caps && !gst_caps_is_empty(caps)) {
        media =
            QString::fromUtf8(gst_structure_get_string(gst_caps_get_structure(caps, 0), "media"));
    }
    if (caps) {
        gst_caps_unref(caps);
    }
    return media;
}

}  // namespace

// Both elements are looked up before anything is attached, so a bin that lacks one is returned
// without callbacks. The lookups return references of their own, which are released on success and
// failure alike.
bool RemoteTrackSink::feedSlot(GstElement* bin, const QString& trackId,
                               std::shared_ptr<VideoFrameSlot> frames, FrameNotice onFrame) {
    if (!GST_IS_BIN(bin) || !frames) {
        return false;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "sink");
    GstElement* convert = gst_bin_get_by_name(GST_BIN(bin), "convert");
    GstPad* convertIn = convert ? gst_element_get_static_pad(convert, "sink") : nullptr;
    const bool complete = sink && GST_IS_APP_SINK(sink) && convertIn;
    if (complete) {
        // Buffer lists are included so that grouped buffers cannot pass the check. The probe gets
        // a heap copy of the shared pointer, freed when the probe goes; the copy must be made
        // before frames is moved into SinkData below.
        gst_pad_add_probe(
            convertIn, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            &dropUnwatched, new std::shared_ptr<VideoFrameSlot>(frames), &releaseProbeSlot);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &onNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks,
                                   new SinkData{trackId, std::move(frames), std::move(onFrame)},
                                   releaseSinkData);
    }
    if (convertIn) {
        gst_object_unref(convertIn);
    }
    if (convert) {
        gst_object_unref(convert);
    }
    if (sink) {
        gst_object_unref(sink);
    }
    return complete;
}

// Any failure returns nothing and leaves the pipeline without a new branch. The caller's pad is
// only borrowed.
std::optional<RemoteTrack> RemoteTrackSink::link(GstElement* pipeline, GstElement* webrtc,
                                                 GstPad* pad, const QString& peerConnectionId,
                                                 FrameNotice onFrame) {
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    RemoteTrack track;
    QString mid;
    if (transceiver) {
        gchar* text = nullptr;
        guint mline = 0;
        g_object_get(transceiver, "mid", &text, "mlineindex", &mline, nullptr);
        mid = QString::fromUtf8(text);
        track.mlineIndex = int(mline);
        g_free(text);
    }
    // Without a transceiver the index is still -1, so this yields an empty kind and kindOf
    // decides.
    track.kind = kindInRemoteDescription(webrtc, track.mlineIndex);
    if (track.kind.isEmpty()) {
        track.kind = kindOf(pad, transceiver);
    }
    if (transceiver) {
        gst_object_unref(transceiver);
    }
    if (track.kind != QLatin1String("video") && track.kind != QLatin1String("audio")) {
        return std::nullopt;
    }
    // A transceiver without a mid, or no transceiver at all, leaves mid empty; the pad's name then
    // keeps the ID distinct within the connection.
    if (mid.isEmpty()) {
        gchar* name = gst_pad_get_name(pad);
        mid = QString::fromUtf8(name);
        g_free(name);
    }
    // For example, connection "pc1" with a video track of mid "0" gives "pc1-video-0".
    track.trackId = peerConnectionId + QLatin1Char('-') + track.kind + QLatin1Char('-') + mid;

    const bool video = track.kind == QLatin1String("video");
    const QString description =
        video ? videoReceiverDescription(factoryExists("avdec_h264") ? VideoDecoder::Libav
                                                                     : VideoDecoder::OpenH264)
              : audioReceiverDescription(speakersAvailable());
    GError* error = nullptr;
    // TRUE exposes the unlinked pad of the description as a ghost pad of the bin, which is fetched
    // as "sink" below.
    GstElement* bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        g_clear_error(&error);
        return std::nullopt;
    }
    if (video) {
        track.frames = std::make_shared<VideoFrameSlot>();
        // Done before the bin joins the pipeline, so no picture can reach the appsink before its
        // callback is set.
        if (!feedSlot(bin, track.trackId, track.frames, std::move(onFrame))) {
            // The new bin still has a floating reference; it is sunk first so that the unref
            // really frees it.
            gst_object_unref(gst_object_ref_sink(bin));
            return std::nullopt;
        }
    }
    gst_bin_add(GST_BIN(pipeline), bin);
    // The branch is brought to the pipeline's state before it is linked, since a pad that is not
    // yet active would refuse the first packets.
    gst_element_sync_state_with_parent(bin);
    GstPad* binPad = gst_element_get_static_pad(bin, "sink");
    const GstPadLinkReturn linked = gst_pad_link(pad, binPad);
    gst_object_unref(binPad);
    if (linked != GST_PAD_LINK_OK) {
        // The pipeline owns the bin by now, so removing it can drop the last reference, and an
        // element must be in NULL before it is freed.
        gst_element_set_state(bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline), bin);
        return std::nullopt;
    }
    return track;
}

}  // namespace mediaplugin
