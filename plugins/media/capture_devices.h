// Cameras and microphones as a device monitor lists them (v4l2 or the sound server), and the
// rules for picking one: by the ID the app names, or the camera after the one a track shows.
#pragma once

#include <gst/gst.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace mediaplugin {

struct CaptureDevice {
    QString name;       // the display name
    QStringList paths;  // its device path or node name properties; the first identifies it
    // A new (floating) source element for the device; null when it cannot make one.
    std::function<GstElement*()> createSource;

    // What tells this device from others of the same name (two cameras of one model).
    QString key() const { return paths.isEmpty() ? name : paths.first(); }
    // True for an empty ID (any device), the display name or one of the paths.
    bool matches(const QString& deviceId) const;
};

// The devices of a class ("Video/Source" or "Audio/Source") in the order the monitor lists them.
using DeviceLister = std::function<std::vector<CaptureDevice>(const char* deviceClass)>;

// GStreamer's device monitor: the lister the plug-in uses unless it is handed another.
std::vector<CaptureDevice> monitoredDevices(const char* deviceClass);

// The first device that matches deviceId, or nothing.
std::optional<std::size_t> findDevice(const std::vector<CaptureDevice>& devices,
                                      const QString& deviceId);

// The index of the camera that follows the one with key current in keys (after the last comes the
// first), passing over any that has the same key. When current is not listed (that camera went
// away, or the track shows a generated picture), the first camera; nothing when no camera other
// than current is listed.
std::optional<std::size_t> nextDevice(const QStringList& keys, const QString& current);

}  // namespace mediaplugin
