/*
 * Builds GStreamer capture pipelines and passes their samples to a track's fan-out. Both start and
 * switchSource go through launch, which builds the pipeline, connects the sink and the idle
 * probes, and only then sets it playing. The fan-out belongs to the track rather than to a
 * pipeline, so it stays the same when the source is replaced. The callbacks hold their own shared
 * pointers to it, and failures come back as text in *error.
 */
#include "plugins/media/capture_track.h"

#include <gst/app/gstappsink.h>

namespace mediaplugin {

namespace {

// Called by the appsink on a streaming thread for each new sample. The pulled sample is owned here
// and released after the push; a null one is passed over without stopping the flow.
GstFlowReturn onSample(GstAppSink* sink, void* data) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample) {
        (*static_cast<std::shared_ptr<TrackFanOut>*>(data))->push(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// GStreamer calls this when it lets go of a callback or probe, freeing the heap-allocated shared
// pointer made for it.
void releaseFanOut(void* data) {
    delete static_cast<std::shared_ptr<TrackFanOut>*>(data);
}

GstPadProbeReturn dropWhileUnwatched(GstPad*, GstPadProbeInfo*, void* data) {
    const auto& fanOut = *static_cast<std::shared_ptr<TrackFanOut>*>(data);
    return fanOut->attachedCount() == 0 ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// Frames that no sender takes stop right at the source: the capture stays live, so a new sender
// gets the next frame, but an idle service converts nothing (the screen's colour conversion
// would otherwise cost a good part of a core all day long).
void dropFramesWhileUnwatched(GstElement* pipeline, const std::shared_ptr<TrackFanOut>& fanOut) {
    GstIterator* sources = gst_bin_iterate_sources(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(sources, &item) == GST_ITERATOR_OK) {
        if (GstPad* pad =
                gst_element_get_static_pad(GST_ELEMENT(g_value_get_object(&item)), "src")) {
            // The probe sees buffers only, so events such as caps still pass while frames are
            // dropped. Each probe gets its own shared pointer because each one frees its data
            // separately.
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &dropWhileUnwatched,
                              new std::shared_ptr<TrackFanOut>(fanOut), releaseFanOut);
            gst_object_unref(pad);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sources);
}

QString busError(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    // Popping does not wait: it returns an error already on the bus, or null, which becomes an
    // empty text.
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message) {
        return {};
    }
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(error ? error->message : "");
    g_clear_error(&error);
    gst_message_unref(message);
    return text;
}

GstElement* buildPipeline(const QString& description, GstElement* source, QString* error) {
    GError* parseError = nullptr;
    if (!source) {
        GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
        // The parser can report an error and still return a partly built pipeline, so the error
        // decides and the partial result is released.
        if (parseError) {
            *error = QString::fromUtf8(parseError->message);
            g_clear_error(&parseError);
            if (pipeline) {
                gst_object_unref(pipeline);
            }
            return nullptr;
        }
        return pipeline;
    }
    // TRUE gives the bin ghost pads for its unlinked pads, which lets the source link to it like
    // to a single element.
    GstElement* tail =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &parseError);
    if (!tail) {
        *error = QString::fromUtf8(parseError ? parseError->message : "?");
        g_clear_error(&parseError);
        // The source is still floating here, so it is sunk first to gain a real reference, and
        // dropping that reference destroys it.
        gst_object_unref(gst_object_ref_sink(source));
        return nullptr;
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    // The pipeline now owns both elements, so releasing it on a failed link frees them too.
    gst_bin_add_many(GST_BIN(pipeline), source, tail, nullptr);
    if (!gst_element_link(source, tail)) {
        *error = QStringLiteral("the device's source does not fit the capture");
        gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

// Stops and releases a pipeline that is no track's (any more).
void dropPipeline(GstElement* pipeline) {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

}  // namespace

std::unique_ptr<CaptureTrack> CaptureTrack::start(QString trackId, QString kind,
                                                  const QString& description, VideoFormat format,
                                                  QString* error, GstElement* source) {
    std::unique_ptr<CaptureTrack> track(new CaptureTrack);
    track->id_ = std::move(trackId);
    track->kind_ = std::move(kind);
    track->format_ = format;
    // launch looks for a sink named after kind_, so the kind must be set before this call.
    track->pipeline_ = track->launch(description, source, error);
    if (!track->pipeline_) {
        return nullptr;
    }
    return track;
}

GstElement* CaptureTrack::launch(const QString& description, GstElement* source,
                                 QString* error) const {
    GstElement* built = buildPipeline(description, source, error);
    if (!built) {
        return nullptr;
    }
    // Both ways of building return a floating reference: take it.
    GstElement* pipeline = GST_ELEMENT(gst_object_ref_sink(built));
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), kind_.toUtf8().constData());
    if (!sink) {
        *error = QStringLiteral("the capture has no %1 sink").arg(kind_);
        gst_object_unref(pipeline);
        return nullptr;
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks,
                               new std::shared_ptr<TrackFanOut>(fanOut_), releaseFanOut);
    gst_object_unref(sink);
    // The probes go in before the pipeline plays, so that even the first frames are subject to
    // them.
    dropFramesWhileUnwatched(pipeline, fanOut_);
    // Only an immediate failure is caught here; a state change that completes later counts as
    // started.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const QString reason = busError(pipeline);
        *error = reason.isEmpty() ? QStringLiteral("the capture does not start") : reason;
        dropPipeline(pipeline);
        return nullptr;
    }
    return pipeline;
}

void CaptureTrack::markCamera(QString deviceKey) {
    camera_ = true;
    deviceKey_ = std::move(deviceKey);
}

bool CaptureTrack::switchSource(GstElement* source, const QString& tail, QString deviceKey,
                                QString* error) {
    if (!source) {
        *error = QStringLiteral("the device gives no source");
        return false;
    }
    if (pipeline_) {
        // The old pipeline is stopped but not released, which frees its device for the new source
        // and leaves it ready to restart if launch fails.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
    }
    GstElement* next = launch(tail, source, error);
    if (!next) {
        if (pipeline_) {
            gst_element_set_state(pipeline_, GST_STATE_PLAYING);
        }
        return false;
    }
    if (pipeline_) {
        // It is already in the NULL state, which GStreamer requires before an element is disposed
        // of, so dropping the reference is enough.
        gst_object_unref(pipeline_);
    }
    // The pipeline and the device key change together and only after success, so a failed switch
    // leaves both describing the old camera.
    pipeline_ = next;
    deviceKey_ = std::move(deviceKey);
    return true;
}

CaptureTrack::~CaptureTrack() {
    if (pipeline_) {
        dropPipeline(pipeline_);
    }
}

}  // namespace mediaplugin
