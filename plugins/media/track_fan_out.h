// Hands the raw frames (or audio blocks) of one local track to every sender the track is attached
// to. A capture runs in its own pipeline, independent of peer connections; each sender has an
// appsrc in its connection's pipeline, and a track feeds any number of them.
//
// push() runs on the capture's streaming thread while attach/detach run on the UI thread: the
// list of appsrcs is guarded by a mutex (it is the only state shared across threads here).
#pragma once

#include <gst/gst.h>

#include <mutex>
#include <vector>

namespace mediaplugin {

class TrackFanOut {
public:
    TrackFanOut() = default;
    ~TrackFanOut();
    TrackFanOut(const TrackFanOut&) = delete;
    TrackFanOut& operator=(const TrackFanOut&) = delete;

    void attach(GstElement* appsrc);
    void detach(GstElement* appsrc);
    int attachedCount() const;

    // Streaming thread: sends the sample's buffer to every attached appsrc. The timestamps are
    // cleared so that each appsrc stamps the buffer with its own pipeline's clock (do-timestamp).
    void push(GstSample* sample);

private:
    mutable std::mutex mutex_;
    std::vector<GstElement*> appsrcs_;  // each holds a reference
};

}  // namespace mediaplugin
