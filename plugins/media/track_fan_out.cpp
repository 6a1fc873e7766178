/*
 * Gives each sample of a track to a list of appsrcs, each held by its own reference. attach() and
 * detach() change the list under the mutex that push() holds for its whole round, so once detach()
 * returns, no further buffer goes to that appsrc from here.
 */
#include "plugins/media/track_fan_out.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>

namespace mediaplugin {

TrackFanOut::~TrackFanOut() {
    std::lock_guard lock(mutex_);
    for (GstElement* appsrc : appsrcs_) {
        gst_object_unref(appsrc);
    }
}

void TrackFanOut::attach(GstElement* appsrc) {
    std::lock_guard lock(mutex_);
    // A second attach of the same appsrc is ignored; otherwise it would get each frame twice.
    if (std::find(appsrcs_.begin(), appsrcs_.end(), appsrc) == appsrcs_.end()) {
        appsrcs_.push_back(GST_ELEMENT(gst_object_ref(appsrc)));
    }
}

void TrackFanOut::detach(GstElement* appsrc) {
    std::lock_guard lock(mutex_);
    const auto it = std::find(appsrcs_.begin(), appsrcs_.end(), appsrc);
    if (it != appsrcs_.end()) {
        gst_object_unref(*it);
        appsrcs_.erase(it);
    }
}

int TrackFanOut::attachedCount() const {
    std::lock_guard lock(mutex_);
    return int(appsrcs_.size());
}

void TrackFanOut::push(GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!buffer || !caps) {
        return;
    }
    std::lock_guard lock(mutex_);
    for (GstElement* element : appsrcs_) {
        GstAppSrc* appsrc = GST_APP_SRC(element);
        GstCaps* current = gst_app_src_get_caps(appsrc);
        // Caps are set only when they differ, so a change of format reaches the appsrc ahead of
        // the first buffer that has it.
        if (!current || !gst_caps_is_equal(current, caps)) {
            gst_app_src_set_caps(appsrc, caps);
        }
        if (current) {
            gst_caps_unref(current);
        }
        // A new buffer object over the same memory: the copy is cheap, the frame is not copied.
        GstBuffer* copy = gst_buffer_copy(buffer);
        GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DURATION(copy) = GST_CLOCK_TIME_NONE;
        gst_app_src_push_buffer(appsrc, copy);  // takes the buffer
    }
}

}  // namespace mediaplugin
