// Cameras and microphones as the device monitor lists them (v4l2 for cameras, the sound server for
// microphones), turned into source elements for a capture.
#pragma once

#include <gst/gst.h>

#include <QString>

namespace mediaplugin {

class CaptureDevices {
public:
    // A new (floating) source element for the first device of the class ("Video/Source" or
    // "Audio/Source") whose name or device path is deviceId, or the first one at all when
    // deviceId is empty; null when there is none.
    static GstElement* createSource(const char* deviceClass, const QString& deviceId);
};

}  // namespace mediaplugin
