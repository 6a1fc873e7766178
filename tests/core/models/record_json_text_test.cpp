// The exact JSON text every record writes: from a full sample (read from a map whose keys come in
// reverse order, with an unknown key added) and from an empty record (nulls, key order, the keys
// left out while absent).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/models/AccountModels.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/models/RecordModels.h"

namespace {

using app::Json;

// The compact text of a sample written for readability.
std::string compact(const std::string& text) {
    // Parsing and dumping drops the line breaks and indentation of the sample but keeps the order
    // of its keys, because Json remembers insertion order. The expected text therefore still pins
    // the key order. A sample that is not valid JSON makes parse throw here.
    return Json::parse(text).dump();
}

// The same maps with the keys of every object in reverse order.
Json withReversedKeys(const Json& value) {
    // Lists keep the order of their elements, since that order is part of the value; just the
    // objects inside them are turned round.
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& element : value) {
            list.push_back(withReversedKeys(element));
        }
        return list;
    }
    // Texts, numbers, booleans and null have no keys to reverse, so the recursion ends here.
    if (!value.is_object()) {
        return value;
    }
    Json object = Json::object();
    // The entries are gathered first, with their nested objects already reversed, so that they can
    // then be walked from the back.
    std::vector<std::pair<std::string, Json>> entries;
    for (const auto& [key, element] : value.items()) {
        entries.emplace_back(key, withReversedKeys(element));
    }
    // A new key is appended at the end of the object, so inserting from last to first reverses it:
    // {"a":1,"b":{"c":2,"d":3}} becomes {"b":{"d":3,"c":2},"a":1}.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        object[it->first] = it->second;
    }
    return object;
}

// One record type under test, with the type itself hidden behind the three functions so that cases
// for different records fit in one vector.
struct TextCase {
    std::string name;
    std::string full;
    std::string empty;
    // Gives the record written back as JSON or, if the read fails, a JSON text holding the error.
    std::function<Json(const Json&)> readThenWrite;
    std::function<Json()> writeEmpty;
    // True when the input reads without error and the result equals a default-constructed record.
    std::function<bool(const Json&)> readsAsEmptyRecord;
};

// Test names in failure reports instead of raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// T appears in none of the parameters, so the caller has to name it. It must be
// default-constructible and comparable with ==, and both readRecord and writeRecord must accept
// it.
template <typename T>
TextCase textCase(std::string name, std::string full, std::string empty) {
    return TextCase{std::move(name),
                    std::move(full),
                    std::move(empty),
                    [](const Json& input) {
                        // A failed read is turned into a text value instead of an assertion, so
                        // the comparison in the test fails and prints the reason next to the
                        // expected JSON.
                        const auto read = app::readRecord<T>(input);
                        return read ? app::writeRecord(*read.value)
                                    : Json("read failed: " + read.error);
                    },
                    [] { return app::writeRecord(T{}); },
                    [](const Json& input) {
                        // The error is dropped here: a failed read and a record with some field
                        // set both count as false.
                        const auto read = app::readRecord<T>(input);
                        return read && *read.value == T{};
                    }};
}

// Samples, shared where a record nests another.
const std::string kAuthority = R"({
    "CreatedAt": "2023-01-01T10:00:00+08:00", "UpdatedAt": "2023-01-02T10:00:00+08:00",
    "DeletedAt": {"Time": "2023-01-03"}, "authorityId": 888, "authorityName": "普通用户",
    "parentId": 0, "dataAuthorityId": [{"authorityId": 888}, 9.5], "children": [],
    "menus": [{"name": "dashboard"}, true], "defaultRouter": "dashboard"})";
// Differs from the first sample in the kind of its loosely typed values: dataAuthorityId is a
// number instead of a list, children an object instead of a list, and menus a text. All of them
// must come back unchanged, including the null inside children.
const std::string kAuthority2 = R"({
    "CreatedAt": "2023-02-01", "UpdatedAt": "2023-02-02", "DeletedAt": "2023-02-03",
    "authorityId": 9528, "authorityName": "测试", "parentId": 888, "dataAuthorityId": 1,
    "children": {"n": null}, "menus": "none", "defaultRouter": "state"})";
// No key is left out of an empty authority; each one is written as null.
const std::string kEmptyAuthority = R"({
    "CreatedAt": null, "UpdatedAt": null, "DeletedAt": null, "authorityId": null,
    "authorityName": null, "parentId": null, "dataAuthorityId": null, "children": null,
    "menus": null, "defaultRouter": null})";

// The nested samples are spliced in while this string is built, so they must be defined above it:
// strings at namespace scope in one source file are initialised in order of definition. The
// authorities list holds two different elements, which makes a change of list order visible.
const std::string kUserInfo = R"({
    "ID": 12, "CreatedAt": "2023-03-01", "UpdatedAt": "2023-03-02", "uuid": "u-12",
    "userName": "13800000000", "nickName": "Ann", "sideMode": "dark",
    "headerImg": "https://img.example/a.png", "baseColor": "#fff", "activeColor": "#1890ff",
    "authorityId": 888, "authority": )" +
                              kAuthority + R"(, "authorities": [)" + kAuthority + ", " +
                              kAuthority2 + R"(],
    "phone": "13800000000", "email": "ann@example.com", "enable": 1})";
// Both authority and authorities are missing on purpose: these nested values are left out while
// absent, whereas the plain fields are written as null.
const std::string kEmptyUserInfo = R"({
    "ID": null, "CreatedAt": null, "UpdatedAt": null, "uuid": null, "userName": null,
    "nickName": null, "sideMode": null, "headerImg": null, "baseColor": null,
    "activeColor": null, "authorityId": null, "phone": null, "email": null, "enable": null})";

// Here uuid comes straight after ID, and cryptConnPwd before uid. The listed and detail devices
// below place these keys differently, so the samples cannot be swapped for one another.
const std::string kDeviceRecord = R"({
    "ID": 7, "uuid": "dev-uuid", "CreatedAt": "2023-04-01", "UpdatedAt": "2023-04-02",
    "connId": "123456789", "connPwd": "pw1234", "connPwdOnce": "once", "cryptConnPwd": "$2a$10$x",
    "uid": 12, "name": "office", "home": "/home/ann", "hostName": "ann-pc", "platform": "linux",
    "systemVersion": "6.1", "brand": "acme", "fingerprint": "fp", "isPhysicalDevice": true,
    "lastConnectAt": "2023-04-03", "status": 1})";
// Keep the keys in the same order as in the full sample; the comparison is on text, so a swapped
// pair fails even though the values are all null.
const std::string kEmptyDeviceRecord = R"({
    "ID": null, "uuid": null, "CreatedAt": null, "UpdatedAt": null, "connId": null,
    "connPwd": null, "connPwdOnce": null, "cryptConnPwd": null, "uid": null, "name": null,
    "home": null, "hostName": null, "platform": null, "systemVersion": null, "brand": null,
    "fingerprint": null, "isPhysicalDevice": null, "lastConnectAt": null, "status": null})";

// Holds the same keys as the device record, but with uuid after the two dates and uid before
// cryptConnPwd. The values false and 0 check that a set value which happens to be falsy is written
// as it is and not as null.
const std::string kListedDevice = R"({
    "ID": 7, "CreatedAt": "2023-04-01", "UpdatedAt": "2023-04-02", "uuid": "dev-uuid",
    "connId": "123456789", "connPwd": "pw1234", "connPwdOnce": "once", "uid": 12,
    "cryptConnPwd": "$2a$10$x", "name": "office", "home": "/home/ann", "hostName": "ann-pc",
    "platform": "windows", "systemVersion": "10", "brand": "acme", "fingerprint": "fp",
    "isPhysicalDevice": false, "lastConnectAt": "2023-04-03", "status": 0})";
// The status key closes this list of nulls, which is what sets it apart from the empty detail
// device.
const std::string kEmptyListedDevice = R"({
    "ID": null, "CreatedAt": null, "UpdatedAt": null, "uuid": null, "connId": null,
    "connPwd": null, "connPwdOnce": null, "uid": null, "cryptConnPwd": null, "name": null,
    "home": null, "hostName": null, "platform": null, "systemVersion": null, "brand": null,
    "fingerprint": null, "isPhysicalDevice": null, "lastConnectAt": null, "status": null})";

// Ordered like the listed device but without status. Adding that key to the record would break
// both this text and the empty one below.
const std::string kDetailDevice = R"({
    "ID": 7, "CreatedAt": "2023-04-01", "UpdatedAt": "2023-04-02", "uuid": "dev-uuid",
    "connId": "123456789", "connPwd": "pw1234", "connPwdOnce": "once", "uid": 12,
    "cryptConnPwd": "$2a$10$x", "name": "office", "home": "C:/Users/ann", "hostName": "ann-pc",
    "platform": "windows", "systemVersion": "11", "brand": "acme", "fingerprint": "fp",
    "isPhysicalDevice": true, "lastConnectAt": "2023-04-03"})";
// Since nulls are written for absent fields, a status field in this record would show up here as
// an extra key.
const std::string kEmptyDetailDevice = R"({
    "ID": null, "CreatedAt": null, "UpdatedAt": null, "uuid": null, "connId": null,
    "connPwd": null, "connPwdOnce": null, "uid": null, "cryptConnPwd": null, "name": null,
    "home": null, "hostName": null, "platform": null, "systemVersion": null, "brand": null,
    "fingerprint": null, "isPhysicalDevice": null, "lastConnectAt": null})";

// Device sits between deviceUUID and role, and nests the listed form of a device, the one with a
// status.
const std::string kDeviceEntry = R"({
    "ID": 31, "CreatedAt": "2023-05-01", "UpdatedAt": "2023-05-02", "uid": 12,
    "deviceUUID": "dev-uuid", "Device": )" +
                                 kListedDevice + R"(, "role": "calling",
    "connId": "123456789", "connPwd": "pw1234", "cryptConnPwd": "$2a$10$x", "name": "office",
    "lastConnAt": "2023-05-03", "connTimes": 4})";
// An entry the server sent without its device and with a few values missing.
const std::string kSparseDeviceEntry = R"({
    "ID": 32, "CreatedAt": null, "UpdatedAt": null, "uid": 12, "deviceUUID": "other-uuid",
    "role": "called", "connId": "987654321", "connPwd": null, "cryptConnPwd": null,
    "name": "laptop", "lastConnAt": null, "connTimes": 0})";
// Device is the one key of the full sample that is missing here, because a nested record is left
// out while absent. The role next to it is a plain field and is written as null.
const std::string kEmptyDeviceEntry = R"({
    "ID": null, "CreatedAt": null, "UpdatedAt": null, "uid": null, "deviceUUID": null,
    "role": null, "connId": null, "connPwd": null, "cryptConnPwd": null, "name": null,
    "lastConnAt": null, "connTimes": null})";

// Close to the list entry above, with two differences: the nested device is the detail form
// without status, and there is no role key.
const std::string kDeviceDetail = R"({
    "ID": 31, "CreatedAt": "2023-05-01", "UpdatedAt": "2023-05-02", "uid": 12,
    "deviceUUID": "dev-uuid", "Device": )" +
                                  kDetailDevice + R"(, "connId": "123456789",
    "connPwd": "pw1234", "cryptConnPwd": "$2a$10$x", "name": "office",
    "lastConnAt": "2023-05-03", "connTimes": 4})";
// As in the empty list entry, Device is left out; role is missing because this record does not
// have it at all.
const std::string kEmptyDeviceDetail = R"({
    "ID": null, "CreatedAt": null, "UpdatedAt": null, "uid": null, "deviceUUID": null,
    "connId": null, "connPwd": null, "cryptConnPwd": null, "name": null, "lastConnAt": null,
    "connTimes": null})";

// All fields are set here, as a counterpart to the second sample, which has gaps.
const std::string kUseRecord = R"({
    "ID": 5, "CreatedAt": "2023-06-01", "UpdatedAt": "2023-06-02", "uid": 12,
    "fromConnId": "123456789", "toConnId": "987654321", "module": "远程控制", "note": "ok",
    "status": 1})";
// UpdatedAt and note are null in the input and must be written back as null, while status 0 must
// stay 0.
const std::string kUseRecord2 = R"({
    "ID": 6, "CreatedAt": "2023-06-03", "UpdatedAt": null, "uid": 12, "fromConnId": "1",
    "toConnId": "2", "module": "文件传输", "note": null, "status": 0})";
const std::string kEmptyUseRecord = R"({
    "ID": null, "CreatedAt": null, "UpdatedAt": null, "uid": null, "fromConnId": null,
    "toConnId": null, "module": null, "note": null, "status": null})";

// versionCode is a text even though it holds digits, so it has to come back in quotes. The two
// booleans differ, which would expose a mix-up between isDev and isForce.
const std::string kUpgradeVersion = R"({
    "ID": 3, "CreatedAt": "2023-07-01", "UpdatedAt": "2023-07-02", "appName": "telmora",
    "isDev": false, "isForce": true, "title": "新版本", "content": "修复问题", "os": "linux",
    "arch": "x64", "versionName": "1.2.0", "versionCode": "120", "fileName": "app.tar.gz",
    "md5": "d41d8cd98f00b204e9800998ecf8427e", "downloadUrl": "https://dl.example/app.tar.gz"})";
// Both booleans are null here and not false, so a flag that was not sent can be told from one that
// was sent as false.
const std::string kEmptyUpgradeVersion = R"({
    "ID": null, "CreatedAt": null, "UpdatedAt": null, "appName": null, "isDev": null,
    "isForce": null, "title": null, "content": null, "os": null, "arch": null,
    "versionName": null, "versionCode": null, "fileName": null, "md5": null,
    "downloadUrl": null})";

// Shared by the response records: their data key is left out while absent, so empty responses look
// alike whatever they would carry.
const std::string kEmptyEnvelope = R"({"code": null, "msg": null})";
// The items list is left out while absent, unlike the three numbers. An empty list that was
// actually sent is a different value.
const std::string kEmptyPage = R"({"total": null, "page": null, "pageSize": null})";

// Each name becomes part of a GoogleTest name, so it must be unique in this list and hold nothing
// but letters, digits and underscores.
std::vector<TextCase> textCases() {
    // Expected empty texts follow the record: LoginUser starts with unregistered set to true, and
    // UserInfoData has a single key that is left out while absent, which leaves an empty object.
    // Spaces in the spliced samples do not matter, because both sides are compared in compact
    // form.
    return {
        textCase<app::LoginUser>(
            "LoginUser",
            R"({"unregistered":false,"appToken":"tok-1","nickName":"Ann","uid":"u-12",)"
            R"("userPhoto":"https://img.example/a.png","status":1,"userName":"13800000000",)"
            R"("isAdmin":1,"authorityId":888})",
            // The placeholder of a signed-out app.
            R"({"unregistered":true,"appToken":null,"nickName":null,"uid":null,)"
            R"("userPhoto":null,"status":null,"userName":null,"isAdmin":null,"authorityId":null})"),
        textCase<app::CaptchaInfo>(
            "CaptchaInfo", R"({"captchaId":"cap-1","picPath":"data:image/png;base64,iVBORw0K"})",
            R"({"captchaId":null,"picPath":null})"),
        textCase<app::Authority>("Authority", kAuthority, kEmptyAuthority),
        textCase<app::UserInfo>("UserInfo", kUserInfo, kEmptyUserInfo),
        textCase<app::UserInfoData>("UserInfoData", R"({"userInfo":)" + kUserInfo + "}", "{}"),
        textCase<app::UserInfoResponse>(
            "UserInfoResponse",
            R"({"code":0,"data":{"userInfo":)" + kUserInfo + R"(},"msg":"获取成功"})",
            kEmptyEnvelope),
        textCase<app::DeviceRecord>("DeviceRecord", kDeviceRecord, kEmptyDeviceRecord),
        textCase<app::ListedDevice>("ListedDevice", kListedDevice, kEmptyListedDevice),
        textCase<app::DetailDevice>("DetailDevice", kDetailDevice, kEmptyDetailDevice),
        textCase<app::MyDeviceEntry>("MyDeviceEntry", kDeviceEntry, kEmptyDeviceEntry),
        textCase<app::MyDeviceListData>("MyDeviceListData",
                                        R"({"items":[)" + kDeviceEntry + "," + kSparseDeviceEntry +
                                            R"(],"total":12,"page":2,"pageSize":10})",
                                        kEmptyPage),
        textCase<app::DeviceListResponse>(
            "DeviceListResponse",
            R"({"code":0,"data":{"items":[)" + kSparseDeviceEntry + "," + kDeviceEntry +
                R"(],"total":2,"page":1,"pageSize":10},"msg":"获取成功"})",
            kEmptyEnvelope),
        textCase<app::MyDeviceDetail>("MyDeviceDetail", kDeviceDetail, kEmptyDeviceDetail),
        textCase<app::MyDeviceDetailResponse>(
            "MyDeviceDetailResponse",
            R"({"code":0,"data":{"remyDevice":)" + kDeviceDetail + R"(},"msg":"查询成功"})",
            kEmptyEnvelope),
        textCase<app::UseRecord>("UseRecord", kUseRecord, kEmptyUseRecord),
        textCase<app::UseRecordListResponse>(
            "UseRecordListResponse",
            R"({"code":0,"data":{"items":[)" + kUseRecord + "," + kUseRecord2 +
                R"(],"total":2,"page":1,"pageSize":10},"msg":"获取成功"})",
            kEmptyEnvelope),
        textCase<app::UpgradeVersionInfo>("UpgradeVersionInfo", kUpgradeVersion,
                                          kEmptyUpgradeVersion),
        textCase<app::UpgradeVersionResponse>(
            "UpgradeVersionResponse",
            R"({"code":0,"data":{"upgradeVersion":)" + kUpgradeVersion + R"(},"msg":"成功"})",
            kEmptyEnvelope),
    };
}

// Every test below runs once for each entry of textCases.
class RecordJsonText : public ::testing::TestWithParam<TextCase> {};

// Reads a shuffled map and compares the written text, which shows that the order comes from the
// record and not from the input. Comparing text also catches a changed number kind, since 1 and
// 1.0 are dumped differently.
TEST_P(RecordJsonText, FullSampleIsWrittenBackInDeclaredKeyOrder) {
    const TextCase& c = GetParam();
    Json input = withReversedKeys(Json::parse(c.full));
    // Guards the test itself: if Json sorted its keys, or a sample had at most one key per object,
    // reversing would change nothing and the comparison below would prove nothing about order.
    ASSERT_NE(input.dump(), compact(c.full)) << "the sample must not already be in order";
    // Added at the top level after the check above, so that check sees nothing but the effect of
    // the reversal. The key must neither fail the read nor turn up in the output.
    input["keyTheAppDoesNotKnow"] = "ignored";
    EXPECT_EQ(c.readThenWrite(input).dump(), compact(c.full));
}

// Starts from a default-constructed record without reading anything, so it covers the writer and
// the default values alone.
TEST_P(RecordJsonText, EmptyRecordWritesNullsAndOmitsOnlyWhenPresentKeys) {
    EXPECT_EQ(GetParam().writeEmpty().dump(), compact(GetParam().empty));
}

// The reverse direction of the test above: explicit nulls must read the same as fields that were
// not set. For LoginUser the text carries unregistered as true, which matches its default.
TEST_P(RecordJsonText, EmptyTextReadsAsTheEmptyRecord) {
    EXPECT_TRUE(GetParam().readsAsEmptyRecord(Json::parse(GetParam().empty)));
}

// The case name replaces the numeric index, giving names such as
// Records/RecordJsonText.EmptyTextReadsAsTheEmptyRecord/LoginUser that can be used in a test
// filter.
INSTANTIATE_TEST_SUITE_P(Records, RecordJsonText, ::testing::ValuesIn(textCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
