/*
 * Decides, without network or storage access, which record a start uses, what is sent and which
 * answer is accepted. Failures are returned as text for the caller to log, so a missing or
 * malformed input leads to a fresh record or a refusal with its reason.
 */
#include "app/pages/device/registration/RegistrationRules.h"

namespace app {

namespace {

// Leaves the value empty, which is how the caller tells a refusal from a record.
ReadResult<DeviceRecord> refused(std::string reason) {
    ReadResult<DeviceRecord> result;
    result.error = std::move(reason);
    return result;
}

}  // namespace

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

DeviceRecord freshDeviceRecord(const DeviceInfo& info) {
    DeviceRecord device;
    device.hostName = info.machineHostName;
    device.platform = info.platform;
    device.systemVersion = info.systemVersion;
    return device;
}

StartingRecord startingRecord(const std::optional<Json>& stored, const DeviceInfo& info) {
    if (!stored) {
        return {freshDeviceRecord(info), false, {}};
    }
    auto read = readRecord<DeviceRecord>(*stored);
    // Only this case fills in a problem; having nothing stored is a normal first start and is not
    // reported.
    if (!read) {
        return {freshDeviceRecord(info), false, "the stored record is unreadable: " + read.error};
    }
    return {std::move(*read.value), true, {}};
}

// Identity comes from the current record but machine facts come from info, so a stored record with
// an outdated system version does not send that old value.
DeviceRecord registrationRequest(const DeviceRecord& current, const DeviceInfo& info) {
    DeviceRecord request;
    request.uuid = current.uuid;
    request.connId = current.connId;
    request.connPwd = current.connPwd;
    request.cryptConnPwd = current.cryptConnPwd;
    request.name = info.name;
    request.hostName = info.hostName;
    request.platform = info.platform;
    request.systemVersion = info.systemVersion;
    return request;
}

ReadResult<DeviceRecord> registeredDeviceFrom(const std::optional<Json>& answer) {
    if (!answer) {
        return refused("no answer");
    }
    if (!answer->is_object()) {
        return refused("the answer is not a map");
    }
    const auto code = answer->find("code");
    // The type is checked before the value is read: a code written as "0" or 0.0 is refused here,
    // while the integer 0 goes on.
    if (code == answer->end() || !code->is_number_integer()) {
        return refused("the answer has no code");
    }
    if (code->get<std::int64_t>() != 0) {
        return refused("code " + std::to_string(code->get<std::int64_t>()));
    }
    const auto data = answer->find("data");
    if (data == answer->end() || !data->is_object()) {
        return refused("the answer has no record");
    }
    auto device = readRecord<DeviceRecord>(*data);
    if (!device) {
        return refused("the record is unreadable: " + device.error);
    }
    // These fields are optional in the record type, so reading can succeed without them. Both are
    // required because the accepted record replaces the current one whole, including its device
    // ID.
    if (!hasText(device.value->uuid)) {
        return refused("the record has no uuid");
    }
    if (!hasText(device.value->connId)) {
        return refused("the record has no device ID");
    }
    return device;
}

}  // namespace app
