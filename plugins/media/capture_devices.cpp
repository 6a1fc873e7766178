/*
 * Copies what a GStreamer device monitor reports into plain CaptureDevice values, and picks among
 * them by index. Each value holds its own reference to the underlying device inside createSource,
 * so a source can still be made after the monitor is gone. The two search functions work only on
 * the lists they are given.
 */
#include "plugins/media/capture_devices.h"

#include <memory>

namespace mediaplugin {

namespace {

CaptureDevice describe(GstDevice* device) {
    CaptureDevice described;
    gchar* name = gst_device_get_display_name(device);
    described.name = QString::fromUtf8(name);
    g_free(name);
    if (GstStructure* properties = gst_device_get_properties(device)) {
        // The order matters: the first property present becomes paths.first(), which key() uses to
        // identify the device. A value that repeats under another property is kept once.
        for (const char* key : {"device.path", "api.v4l2.path", "node.name"}) {
            const gchar* value = gst_structure_get_string(properties, key);
            if (value && *value && !described.paths.contains(QString::fromUtf8(value))) {
                described.paths.append(QString::fromUtf8(value));
            }
        }
        gst_structure_free(properties);
    }
    // This extra reference belongs to the closure and its copies; the device is released when the
    // last of them goes.
    std::shared_ptr<GstDevice> kept(GST_DEVICE(gst_object_ref(device)),
                                    [](GstDevice* d) { gst_object_unref(d); });
    described.createSource = [kept] { return gst_device_create_element(kept.get(), nullptr); };
    return described;
}

}  // namespace

bool CaptureDevice::matches(const QString& deviceId) const {
    return deviceId.isEmpty() || deviceId == name || paths.contains(deviceId);
}

std::vector<CaptureDevice> monitoredDevices(const char* deviceClass) {
    std::vector<CaptureDevice> found;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    // A monitor that does not start gives an empty list, the same as having no devices.
    if (!gst_device_monitor_start(monitor)) {
        gst_object_unref(monitor);
        return found;
    }
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        found.push_back(describe(GST_DEVICE(item->data)));
    }
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
    gst_object_unref(monitor);
    return found;
}

std::optional<std::size_t> findDevice(const std::vector<CaptureDevice>& devices,
                                      const QString& deviceId) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].matches(deviceId)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> nextDevice(const QStringList& keys, const QString& current) {
    // An empty key counts as not listed, so the search begins with the first camera.
    const qsizetype index = current.isEmpty() ? -1 : keys.indexOf(current);
    if (index < 0) {
        return keys.isEmpty() ? std::nullopt : std::optional<std::size_t>(0);
    }
    // Devices that look the same as the current one (no path told them apart) are skipped: the
    // track could not tell it had moved on.
    for (qsizetype step = 1; step < keys.size(); ++step) {
        // The modulo wraps past the end. For keys {a, a, b} and current a, index is 0: step 1
        // meets a again and is skipped, step 2 returns 2. For current b, step 1 gives (2 + 1) % 3
        // = 0.
        const qsizetype candidate = (index + step) % keys.size();
        if (keys[candidate] != current) {
            return std::size_t(candidate);
        }
    }
    return std::nullopt;
}

}  // namespace mediaplugin
