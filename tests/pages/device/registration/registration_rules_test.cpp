/*
 * Checks the pure rules behind registration, with no server, store or event loop. They cover the
 * three steps a record passes through: choosing the record to start from, building the request
 * from it and the machine's values, and deciding whether an answer may replace it. Small builders
 * supply one sound machine description and one sound server record, and the tests alter single
 * fields of a copy. Refusals are checked by their reason as well, so a case cannot pass because
 * some other rule turned it down.
 */
#include <gtest/gtest.h>

#include "app/pages/device/registration/RegistrationRules.h"

namespace {

using app::DeviceRecord;
using app::Json;

// The names and the machine's host name differ on purpose, so a test can see which of them ended
// up in a record's hostName.
app::DeviceInfo linuxInfo() {
    app::DeviceInfo info;
    info.name = "Debian GNU/Linux";
    info.hostName = "Debian GNU/Linux";
    info.platform = "linux";
    info.systemVersion = "Debian GNU/Linux 12 (bookworm)";
    info.machineHostName = "box-17";
    info.homeFolder = "/home/tester";
    return info;
}

// The password "042" keeps its leading zero only as text; uid is null, which a reader must accept
// as a value not set.
Json serverRecord() {
    return Json{{"ID", 3},
                {"uuid", "6f1c"},
                {"CreatedAt", "2024-01-01 10:00:00"},
                {"UpdatedAt", "2024-01-01 10:00:00"},
                {"connId", "123456789"},
                {"connPwd", "042"},
                {"uid", nullptr},
                {"status", 0}};
}

TEST(StartingRecordTest, WithNothingStoredIsMadeFromTheMachinesValuesOnly) {
    const app::StartingRecord start = app::startingRecord(std::nullopt, linuxInfo());
    DeviceRecord expected;
    // A fresh record takes the machine's host name, "box-17", whereas a request sends
    // info.hostName under the same key. Name and home stay unset here.
    expected.hostName = "box-17";
    expected.platform = "linux";
    expected.systemVersion = "Debian GNU/Linux 12 (bookworm)";
    EXPECT_EQ(start.device, expected);
    EXPECT_FALSE(start.fromStore);
    EXPECT_TRUE(start.problem.empty());
}

TEST(StartingRecordTest, TakesTheStoredRecordAsItIs) {
    const app::StartingRecord start = app::startingRecord(serverRecord(), linuxInfo());
    EXPECT_TRUE(start.fromStore);
    // The expected value goes through the same reader, so this checks that no machine value was
    // mixed in: the stored record has no platform, and none is added.
    EXPECT_EQ(start.device, *app::readRecord<DeviceRecord>(serverRecord()).value);
}

TEST(StartingRecordTest, AStoredRecordOfWrongTypesStartsOverWithTheReason) {
    Json stored = serverRecord();
    // The same digits as a number instead of text. One wrong type discards the whole stored
    // record, including its usable uuid, and the problem text names the key.
    stored["connId"] = 123456789;
    const app::StartingRecord start = app::startingRecord(stored, linuxInfo());
    EXPECT_FALSE(start.fromStore);
    EXPECT_EQ(start.device, app::freshDeviceRecord(linuxInfo()));
    EXPECT_NE(start.problem.find("connId"), std::string::npos) << start.problem;
}

TEST(RegistrationRequestTest, CarriesTheIdsThePasswordAndTheMachinesNamesWithEveryOtherKeyNull) {
    DeviceRecord current = *app::readRecord<DeviceRecord>(serverRecord()).value;
    // These values differ from the machine's, so the result shows their source: "old name" gives
    // way to the machine's name, and home is sent as null, neither "/somewhere" nor the machine's
    // home folder.
    current.name = "old name";
    current.home = "/somewhere";
    current.cryptConnPwd = "$2a$10$hash-of-042";
    const Json body = app::writeRecord(app::registrationRequest(current, linuxInfo()));
    const Json expected = {{"ID", nullptr},
                           {"uuid", "6f1c"},
                           {"CreatedAt", nullptr},
                           {"UpdatedAt", nullptr},
                           {"connId", "123456789"},
                           {"connPwd", "042"},
                           {"connPwdOnce", nullptr},
                           {"cryptConnPwd", "$2a$10$hash-of-042"},
                           {"uid", nullptr},
                           {"name", "Debian GNU/Linux"},
                           {"home", nullptr},
                           {"hostName", "Debian GNU/Linux"},
                           {"platform", "linux"},
                           {"systemVersion", "Debian GNU/Linux 12 (bookworm)"},
                           {"brand", nullptr},
                           {"fingerprint", nullptr},
                           {"isPhysicalDevice", nullptr},
                           {"lastConnectAt", nullptr},
                           {"status", nullptr}};
    // Comparing the text is stricter than comparing the values, since Json treats 0 and 0.0 as
    // equal. It also catches a key that is left out instead of sent as null.
    EXPECT_EQ(body.dump(), expected.dump());
}

TEST(RegistrationRequestTest, WithoutDeviceNamesSendsThemAsNull) {
    app::DeviceInfo info = linuxInfo();
    info.name.reset();
    // The machine's host name "box-17" is still set, so the null expected below shows that it does
    // not fill in for a missing hostName.
    info.hostName.reset();
    info.platform = "macos";
    const Json body = app::writeRecord(app::registrationRequest(DeviceRecord{}, info));
    EXPECT_TRUE(body["name"].is_null());
    EXPECT_TRUE(body["hostName"].is_null());
    EXPECT_TRUE(body["uuid"].is_null());
    EXPECT_TRUE(body["connId"].is_null());
    // A first registration brings no password: the server makes one.
    EXPECT_TRUE(body["connPwd"].is_null());
    EXPECT_EQ(body["platform"], "macos");
    EXPECT_EQ(body["systemVersion"], "Debian GNU/Linux 12 (bookworm)");
}

TEST(RegisteredDeviceTest, TakesTheRecordOfASuccess) {
    const auto device =
        app::registeredDeviceFrom(Json{{"code", 0}, {"data", serverRecord()}, {"msg", "ok"}});
    // The result converts to true when it holds a record; the ASSERT guards the dereferences that
    // follow and prints the reason on failure.
    ASSERT_TRUE(device) << device.error;
    EXPECT_EQ(device.value->connId, "123456789");
    EXPECT_EQ(device.value->connPwd, "042");
    EXPECT_EQ(device.value->uuid, "6f1c");
}

// An answer of nullopt means that no answer came at all, which is different from an answer holding
// a JSON null.
struct RefusedCase {
    const char* label;
    std::optional<Json> answer;
    const char* reason;  // a part of the reason given
};

Json withData(Json data) {
    return Json{{"code", 0}, {"data", std::move(data)}, {"msg", "ok"}};
}

// Replaces a key or adds it: "status" set to "1" turns a sound record into one with a wrong type,
// and the rest stays valid.
Json recordWith(const char* key, Json value) {
    Json record = serverRecord();
    record[key] = std::move(value);
    return record;
}

Json recordWithout(const char* key) {
    Json record = serverRecord();
    record.erase(key);
    return record;
}

class RefusedAnswerTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAnswerTest, IsNotTaken) {
    const auto device = app::registeredDeviceFrom(GetParam().answer);
    EXPECT_FALSE(device);
    // A part of the reason is enough, so its wording may change around that part. If the reason is
    // absent, the message shows what was given instead.
    EXPECT_NE(device.error.find(GetParam().reason), std::string::npos) << device.error;
}

// The cases go from the outside in: the answer, its code, its data, then the record's keys. Where
// two rules are broken, the expected reason shows which is reported: an empty map lacks both IDs
// but gives "no uuid", and a sound record under code 500 gives "code 500". A code sent as the text
// "0" counts as no code.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedAnswerTest,
    testing::Values(
        RefusedCase{"NoAnswer", std::nullopt, "no answer"},
        RefusedCase{"NotAMap", Json::array({1}), "not a map"},
        // An error may carry a non-empty map: taking it would wipe the device ID.
        RefusedCase{"Code7WithReload",
                    Json{{"code", 7}, {"data", {{"reload", true}}}, {"msg", "未登录或非法访问"}},
                    "code 7"},
        RefusedCase{"Code7WithAFullRecord",
                    Json{{"code", 7}, {"data", serverRecord()}, {"msg", "操作失败"}}, "code 7"},
        RefusedCase{"Code500", Json{{"code", 500}, {"data", serverRecord()}}, "code 500"},
        RefusedCase{"NoCode", Json{{"data", serverRecord()}}, "no code"},
        RefusedCase{"CodeAsText", Json{{"code", "0"}, {"data", serverRecord()}}, "no code"},
        RefusedCase{"NoData", Json{{"code", 0}, {"msg", "ok"}}, "no record"},
        RefusedCase{"NullData", withData(nullptr), "no record"},
        RefusedCase{"ListData", withData(Json::array({serverRecord()})), "no record"},
        RefusedCase{"EmptyData", withData(Json::object()), "no uuid"},
        RefusedCase{"WithoutUuid", withData(recordWithout("uuid")), "no uuid"},
        RefusedCase{"EmptyUuid", withData(recordWith("uuid", "")), "no uuid"},
        RefusedCase{"WithoutConnId", withData(recordWithout("connId")), "no device ID"},
        RefusedCase{"EmptyConnId", withData(recordWith("connId", "")), "no device ID"},
        RefusedCase{"ConnIdAsNumber", withData(recordWith("connId", 123456789)), "connId"},
        RefusedCase{"StatusAsText", withData(recordWith("status", "1")), "status"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
