#include "plugins/media/capture_track.h"

#include <gst/app/gstappsink.h>

namespace mediaplugin {

namespace {

GstFlowReturn onSample(GstAppSink* sink, void* data) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample) {
        (*static_cast<std::shared_ptr<TrackFanOut>*>(data))->push(sample);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

void releaseFanOut(void* data) {
    delete static_cast<std::shared_ptr<TrackFanOut>*>(data);
}

QString busError(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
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
    GstElement* tail =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &parseError);
    if (!tail) {
        *error = QString::fromUtf8(parseError ? parseError->message : "?");
        g_clear_error(&parseError);
        gst_object_unref(gst_object_ref_sink(source));
        return nullptr;
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, tail, nullptr);
    if (!gst_element_link(source, tail)) {
        *error = QStringLiteral("the device's source does not fit the capture");
        gst_object_unref(pipeline);
        return nullptr;
    }
    return pipeline;
}

}  // namespace

std::unique_ptr<CaptureTrack> CaptureTrack::start(QString trackId, QString kind,
                                                  const QString& description, VideoFormat format,
                                                  QString* error, GstElement* source) {
    GstElement* pipeline = buildPipeline(description, source, error);
    if (!pipeline) {
        return nullptr;
    }
    std::unique_ptr<CaptureTrack> track(new CaptureTrack);
    track->id_ = std::move(trackId);
    track->kind_ = std::move(kind);
    track->format_ = format;
    // Both ways of building return a floating reference: the track takes it.
    track->pipeline_ = GST_ELEMENT(gst_object_ref_sink(pipeline));
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), track->kind_.toUtf8().constData());
    if (!sink) {
        *error = QStringLiteral("the capture has no %1 sink").arg(track->kind_);
        return nullptr;
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks,
                               new std::shared_ptr<TrackFanOut>(track->fanOut_), releaseFanOut);
    gst_object_unref(sink);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const QString reason = busError(pipeline);
        *error = reason.isEmpty() ? QStringLiteral("the capture does not start") : reason;
        return nullptr;
    }
    return track;
}

CaptureTrack::~CaptureTrack() {
    if (pipeline_) {
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
}

}  // namespace mediaplugin
