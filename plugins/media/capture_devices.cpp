#include "plugins/media/capture_devices.h"

namespace mediaplugin {

namespace {

bool deviceMatches(GstDevice* device, const QString& deviceId) {
    if (deviceId.isEmpty()) {
        return true;
    }
    gchar* name = gst_device_get_display_name(device);
    const bool byName = deviceId == QString::fromUtf8(name);
    g_free(name);
    if (byName) {
        return true;
    }
    GstStructure* properties = gst_device_get_properties(device);
    bool byPath = false;
    if (properties) {
        for (const char* key : {"device.path", "api.v4l2.path", "node.name"}) {
            const gchar* value = gst_structure_get_string(properties, key);
            byPath = byPath || (value && deviceId == QString::fromUtf8(value));
        }
        gst_structure_free(properties);
    }
    return byPath;
}

}  // namespace

GstElement* CaptureDevices::createSource(const char* deviceClass, const QString& deviceId) {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    if (!gst_device_monitor_start(monitor)) {
        gst_object_unref(monitor);
        return nullptr;
    }
    GList* devices = gst_device_monitor_get_devices(monitor);
    GstElement* source = nullptr;
    for (GList* item = devices; item && !source; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        if (deviceMatches(device, deviceId)) {
            source = gst_device_create_element(device, nullptr);
        }
    }
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
    gst_object_unref(monitor);
    return source;
}

}  // namespace mediaplugin
