/*
 * Holds one frame under a mutex: store() replaces it and returns true only for the first frame
 * since the last take(), so notices do not pile up.
 */
#include "plugins/media/video_frame_slot.h"

namespace mediaplugin {

bool VideoFrameSlot::store(QImage frame) {
    ++frames_;
    std::lock_guard lock(mutex_);
    frame_ = std::move(frame);
    if (noticePending_) {
        return false;
    }
    noticePending_ = true;
    return true;
}

QImage VideoFrameSlot::take() {
    std::lock_guard lock(mutex_);
    noticePending_ = false;
    return frame_;
}

QImage VideoFrameSlot::latest() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

}  // namespace mediaplugin
