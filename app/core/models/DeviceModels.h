// Device records: this device's own record (also the body of the device calls and the record two
// peers exchange), the devices bound to the account and their list and detail answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "app/core/models/Envelope.h"
#include "app/core/models/RecordFields.h"

namespace app {

// One device as the server and this device know it. "connPwd" is only ever set in this device's
// own record.
struct DeviceRecord {
    // The keys "ID", "CreatedAt" and "UpdatedAt" are capitalised, unlike the members, and are
    // matched exactly. The integer codec takes 12 but not "12" or 12.5, and either of those fails
    // the whole record with "ID: expected integer".
    std::optional<std::int64_t> id;
    std::optional<std::string> uuid;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> connId;
    std::optional<std::string> connPwd;
    std::optional<std::string> connPwdOnce;
    std::optional<std::string> cryptConnPwd;
    std::optional<std::int64_t> uid;
    std::optional<std::string> name;
    std::optional<std::string> home;
    std::optional<std::string> hostName;
    std::optional<std::string> platform;
    std::optional<std::string> systemVersion;
    std::optional<std::string> brand;
    std::optional<std::string> fingerprint;
    // Has three states, absent, false and true. Testing the optional itself only asks whether the
    // key was given, so a held false passes such a test; compare the contained value instead.
    std::optional<bool> isPhysicalDevice;
    std::optional<std::string> lastConnectAt;
    std::optional<std::int64_t> status;  // 1 = online

    // This tuple alone drives both directions. A member without a descriptor here would be neither
    // read nor written, and nothing would report it. No key is marked kOnlyWhenPresent, so a
    // default-constructed record still writes all 19 keys, each as null.
    static constexpr auto fields() {
        // The member pointer fixes the value type of each descriptor and so picks its codec at
        // compile time. Changing a member's type therefore also changes which JSON type the key
        // accepts.
        return std::make_tuple(
            field("ID", &DeviceRecord::id), field("uuid", &DeviceRecord::uuid),
            field("CreatedAt", &DeviceRecord::createdAt),
            field("UpdatedAt", &DeviceRecord::updatedAt), field("connId", &DeviceRecord::connId),
            field("connPwd", &DeviceRecord::connPwd),
            field("connPwdOnce", &DeviceRecord::connPwdOnce),
            field("cryptConnPwd", &DeviceRecord::cryptConnPwd), field("uid", &DeviceRecord::uid),
            field("name", &DeviceRecord::name), field("home", &DeviceRecord::home),
            field("hostName", &DeviceRecord::hostName), field("platform", &DeviceRecord::platform),
            field("systemVersion", &DeviceRecord::systemVersion),
            field("brand", &DeviceRecord::brand), field("fingerprint", &DeviceRecord::fingerprint),
            field("isPhysicalDevice", &DeviceRecord::isPhysicalDevice),
            field("lastConnectAt", &DeviceRecord::lastConnectAt),
            field("status", &DeviceRecord::status));
    }
    // Compares member by member, the timestamps included, so two snapshots of one device differ
    // once updatedAt or lastConnectAt has changed. An absent value equals another absent one, but
    // not an empty text or 0.
    bool operator==(const DeviceRecord&) const = default;
};

// The device nested in an account device entry: the keys of DeviceRecord in the server's order.
struct ListedDevice {
    // The key set equals that of DeviceRecord; only the places of "uuid" (here after the
    // timestamps) and "cryptConnPwd" (here after "uid") differ. The two are unrelated types with
    // no conversion declared, so moving data between them goes member by member.
    std::optional<std::int64_t> id;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> uuid;
    std::optional<std::string> connId;
    std::optional<std::string> connPwd;
    std::optional<std::string> connPwdOnce;
    std::optional<std::int64_t> uid;
    std::optional<std::string> cryptConnPwd;
    std::optional<std::string> name;
    std::optional<std::string> home;
    std::optional<std::string> hostName;
    std::optional<std::string> platform;
    std::optional<std::string> systemVersion;
    std::optional<std::string> brand;
    std::optional<std::string> fingerprint;
    std::optional<bool> isPhysicalDevice;
    std::optional<std::string> lastConnectAt;
    std::optional<std::int64_t> status;

    // Errors found through these descriptors carry the outer path. With a number as "connId" in
    // the third list entry, reading a DeviceListResponse fails with "data.items[2].Device.connId:
    // expected text", and the whole answer is rejected, not just that entry.
    static constexpr auto fields() {
        return std::make_tuple(
            field("ID", &ListedDevice::id), field("CreatedAt", &ListedDevice::createdAt),
            field("UpdatedAt", &ListedDevice::updatedAt), field("uuid", &ListedDevice::uuid),
            field("connId", &ListedDevice::connId), field("connPwd", &ListedDevice::connPwd),
            field("connPwdOnce", &ListedDevice::connPwdOnce), field("uid", &ListedDevice::uid),
            field("cryptConnPwd", &ListedDevice::cryptConnPwd), field("name", &ListedDevice::name),
            field("home", &ListedDevice::home), field("hostName", &ListedDevice::hostName),
            field("platform", &ListedDevice::platform),
            field("systemVersion", &ListedDevice::systemVersion),
            field("brand", &ListedDevice::brand), field("fingerprint", &ListedDevice::fingerprint),
            field("isPhysicalDevice", &ListedDevice::isPhysicalDevice),
            field("lastConnectAt", &ListedDevice::lastConnectAt),
            field("status", &ListedDevice::status));
    }
    bool operator==(const ListedDevice&) const = default;
};

// The device nested in the detail answer: ListedDevice without "status".
struct DetailDevice {
    // The members repeat those of ListedDevice because a record has a single fields() list, with
    // no way to drop a key for one particular answer. A key added to one of the two types does not
    // appear in the other.
    std::optional<std::int64_t> id;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> uuid;
    std::optional<std::string> connId;
    std::optional<std::string> connPwd;
    std::optional<std::string> connPwdOnce;
    std::optional<std::int64_t> uid;
    std::optional<std::string> cryptConnPwd;
    std::optional<std::string> name;
    std::optional<std::string> home;
    std::optional<std::string> hostName;
    std::optional<std::string> platform;
    std::optional<std::string> systemVersion;
    std::optional<std::string> brand;
    std::optional<std::string> fingerprint;
    std::optional<bool> isPhysicalDevice;
    std::optional<std::string> lastConnectAt;

    // The reader looks up only the keys named here. A "status" in the JSON would be ignored
    // without an error, and writing the record back yields 18 keys with no "status", not even a
    // null one.
    static constexpr auto fields() {
        return std::make_tuple(
            field("ID", &DetailDevice::id), field("CreatedAt", &DetailDevice::createdAt),
            field("UpdatedAt", &DetailDevice::updatedAt), field("uuid", &DetailDevice::uuid),
            field("connId", &DetailDevice::connId), field("connPwd", &DetailDevice::connPwd),
            field("connPwdOnce", &DetailDevice::connPwdOnce), field("uid", &DetailDevice::uid),
            field("cryptConnPwd", &DetailDevice::cryptConnPwd), field("name", &DetailDevice::name),
            field("home", &DetailDevice::home), field("hostName", &DetailDevice::hostName),
            field("platform", &DetailDevice::platform),
            field("systemVersion", &DetailDevice::systemVersion),
            field("brand", &DetailDevice::brand), field("fingerprint", &DetailDevice::fingerprint),
            field("isPhysicalDevice", &DetailDevice::isPhysicalDevice),
            field("lastConnectAt", &DetailDevice::lastConnectAt));
    }
    bool operator==(const DetailDevice&) const = default;
};

// One device bound to the account: an element of the device list.
struct MyDeviceEntry {
    // Identifies the entry itself; the nested device has its own value in device->id, read from
    // "Device.ID".
    std::optional<std::int64_t> id;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::int64_t> uid;
    // Read independently of device->uuid, so it can be present even when the nested device is
    // absent.
    std::optional<std::string> deviceUUID;
    // Absent when "Device" is missing or null, so check it before dereferencing. An empty object
    // is different: it gives a present device whose members are all absent.
    std::optional<ListedDevice> device;
    // The reader accepts any text here, so code that branches on the role has to cope with other
    // values and with absence.
    std::optional<std::string> role;  // "calling" or "called"
    // This key, "connPwd", "cryptConnPwd" and "name" also occur inside the nested device. Each
    // level is read separately, and neither fills in for the other when a value is absent.
    std::optional<std::string> connId;
    std::optional<std::string> connPwd;
    std::optional<std::string> cryptConnPwd;
    std::optional<std::string> name;
    std::optional<std::string> lastConnAt;
    std::optional<std::int64_t> connTimes;

    // Only "Device" is left out when absent; the other 12 keys are then still written, as null
    // where they have no value. An entry read with "Device": null is thus written back without
    // that key.
    static constexpr auto fields() {
        return std::make_tuple(
            field("ID", &MyDeviceEntry::id), field("CreatedAt", &MyDeviceEntry::createdAt),
            field("UpdatedAt", &MyDeviceEntry::updatedAt), field("uid", &MyDeviceEntry::uid),
            field("deviceUUID", &MyDeviceEntry::deviceUUID),
            field("Device", &MyDeviceEntry::device, kOnlyWhenPresent),
            field("role", &MyDeviceEntry::role), field("connId", &MyDeviceEntry::connId),
            field("connPwd", &MyDeviceEntry::connPwd),
            field("cryptConnPwd", &MyDeviceEntry::cryptConnPwd),
            field("name", &MyDeviceEntry::name), field("lastConnAt", &MyDeviceEntry::lastConnAt),
            field("connTimes", &MyDeviceEntry::connTimes));
    }
    // Goes into the nested device as well, so a change of its status alone makes two entries
    // unequal.
    bool operator==(const MyDeviceEntry&) const = default;
};

using MyDeviceListData = PagedList<MyDeviceEntry>;
using DeviceListResponse = Envelope<MyDeviceListData>;

// One account device entry as the detail answer gives it: no "role", and a device without
// "status".
struct MyDeviceDetail {
    std::optional<std::int64_t> id;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::int64_t> uid;
    std::optional<std::string> deviceUUID;
    // A different type from the device of MyDeviceEntry, so code shared by the list and the detail
    // answer needs a template or separate overloads.
    std::optional<DetailDevice> device;
    std::optional<std::string> connId;
    std::optional<std::string> connPwd;
    std::optional<std::string> cryptConnPwd;
    std::optional<std::string> name;
    std::optional<std::string> lastConnAt;
    std::optional<std::int64_t> connTimes;

    // A "role" in the JSON is skipped as an unknown key and lost on writing back.
    static constexpr auto fields() {
        return std::make_tuple(
            field("ID", &MyDeviceDetail::id), field("CreatedAt", &MyDeviceDetail::createdAt),
            field("UpdatedAt", &MyDeviceDetail::updatedAt), field("uid", &MyDeviceDetail::uid),
            field("deviceUUID", &MyDeviceDetail::deviceUUID),
            field("Device", &MyDeviceDetail::device, kOnlyWhenPresent),
            field("connId", &MyDeviceDetail::connId), field("connPwd", &MyDeviceDetail::connPwd),
            field("cryptConnPwd", &MyDeviceDetail::cryptConnPwd),
            field("name", &MyDeviceDetail::name), field("lastConnAt", &MyDeviceDetail::lastConnAt),
            field("connTimes", &MyDeviceDetail::connTimes));
    }
    bool operator==(const MyDeviceDetail&) const = default;
};

// The "data" of the detail answer.
struct MyDeviceDetailData {
    // A successful read does not prove that there is a device: "data": {} is accepted and leaves
    // this absent. Check the envelope's data first, then this member, then its nested device.
    std::optional<MyDeviceDetail> remyDevice;

    // With no device this writes an empty object, so the envelope emits "data": {}, whereas an
    // envelope without data omits the key.
    static constexpr auto fields() {
        return std::make_tuple(
            field("remyDevice", &MyDeviceDetailData::remyDevice, kOnlyWhenPresent));
    }
    bool operator==(const MyDeviceDetailData&) const = default;
};

using MyDeviceDetailResponse = Envelope<MyDeviceDetailData>;

}  // namespace app
