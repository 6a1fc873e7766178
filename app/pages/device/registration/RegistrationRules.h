// The rules of registering this device with the account server: which record a start begins
// with, what is sent, and which answers replace this device's record.
#pragma once

#include <optional>
#include <string>

#include "app/core/device/facts/DeviceInfo.h"
#include "app/core/models/DeviceModels.h"

namespace app {

// True when the text is present and not empty.
bool hasText(const std::optional<std::string>& text);

// A record never registered: the machine's host name, platform and system version, nothing else.
DeviceRecord freshDeviceRecord(const DeviceInfo& info);

// The record a start begins with: the stored map read as a DeviceRecord, or a fresh record when
// nothing is stored or the stored map does not read as one (the reason goes to `problem`).
struct StartingRecord {
    DeviceRecord device;
    bool fromStore = false;
    std::string problem;
};
StartingRecord startingRecord(const std::optional<Json>& stored, const DeviceInfo& info);

// The body of "/base/createDeviceByApp": the current record's uuid, device ID and connection
// password (with its hash) and the machine's names, platform and system version; every other field
// empty. The password goes along so that a new one the server missed is not replaced by the old
// one the server still holds.
DeviceRecord registrationRequest(const DeviceRecord& current, const DeviceInfo& info);

// The server's record from a registration answer. Only a success (code 0) whose "data" reads as a
// DeviceRecord with a uuid and a device ID is taken: an error answer may carry a map in "data"
// (e.g. {"reload": true}) that would otherwise wipe the device ID. Otherwise the reason.
ReadResult<DeviceRecord> registeredDeviceFrom(const std::optional<Json>& answer);

}  // namespace app
