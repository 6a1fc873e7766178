// Values of the wrong JSON type fail the whole read, with a message that names the key path.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/core/models/AccountModels.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/models/RecordModels.h"

namespace {

using app::Json;

// One input that must be refused. The record type is hidden behind a function so that cases for
// different records share one list.
struct ErrorCase {
    std::string name;
    std::function<app::ReadResult<Json>(const Json&)> read;  // the read, with its record erased
    // Kept as text and parsed in the test body, so it must be valid JSON even though its types are
    // wrong.
    std::string input;
    // The whole message: the path, a colon and the reason. When the outermost value itself has the
    // wrong type there is no path, and the message is just the reason.
    std::string expectedError;
};

// Test names in failure reports instead of raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// T cannot be deduced from the arguments, so each case names the record it reads.
template <typename T>
ErrorCase errorCase(std::string name, std::string input, std::string expectedError) {
    return ErrorCase{std::move(name),
                     [](const Json& json) {
                         // The typed result is rebuilt as a result holding Json: the error is
                         // copied as it is, and a value is set only if the read succeeded. A case
                         // that wrongly succeeds can then print what was read.
                         const auto read = app::readRecord<T>(json);
                         app::ReadResult<Json> erased;
                         erased.error = read.error;
                         if (read) {
                             erased.value = app::writeRecord(*read.value);
                         }
                         return erased;
                     },
                     std::move(input), std::move(expectedError)};
}

// The names end up in the test names, so they have to be unique and free of spaces and
// punctuation.
std::vector<ErrorCase> errorCases() {
    using namespace app;
    // Paths join keys with dots and give list positions from zero: with items [{}, {"ID": 2},
    // {"connId": 5}] the first two elements read well and the error is at data.items[2].connId.
    // Null counts as absent for an ordinary field but is refused as a list element. The isAdmin
    // case also supplies unregistered, as that key is required and its absence is an error of its
    // own. 18446744073709551615 is a valid JSON integer but exceeds the signed 64-bit maximum of
    // 9223372036854775807, and 1.0 is refused because it is parsed as a floating-point number.
    return {
        // Integers: only JSON integers.
        errorCase<MyDeviceEntry>("TextForInteger", R"({"connTimes": "many"})",
                                 "connTimes: expected integer"),
        errorCase<DeviceRecord>("NumericTextForInteger", R"({"uid": "42"})",
                                "uid: expected integer"),
        errorCase<UseRecord>("FloatForInteger", R"({"status": 1.5})", "status: expected integer"),
        errorCase<LoginUser>("WholeFloatForInteger", R"({"unregistered": false, "isAdmin": 1.0})",
                             "isAdmin: expected integer"),
        errorCase<DeviceRecord>("BoolForInteger", R"({"ID": true})", "ID: expected integer"),
        errorCase<DeviceRecord>("IntegerBeyondRange", R"({"ID": 18446744073709551615})",
                                "ID: expected integer"),
        errorCase<MyDeviceListData>("FloatPage", R"({"page": 1.0})", "page: expected integer"),
        // Texts.
        errorCase<CaptchaInfo>("NumberForText", R"({"captchaId": 7})", "captchaId: expected text"),
        errorCase<UpgradeVersionResponse>(
            "NumberForVersionCode",
            R"({"code": 0, "data": {"upgradeVersion": {"versionCode": 12}}})",
            "data.upgradeVersion.versionCode: expected text"),
        errorCase<UserInfoResponse>("NumberForMsg", R"({"code": 7, "msg": 1})",
                                    "msg: expected text"),
        // Booleans.
        errorCase<DeviceRecord>("NumberForBoolean", R"({"isPhysicalDevice": 1})",
                                "isPhysicalDevice: expected boolean"),
        errorCase<UpgradeVersionInfo>("TextForBoolean", R"({"isForce": "true"})",
                                      "isForce: expected boolean"),
        // The required key of the signed-in user.
        errorCase<LoginUser>("TextForUnregistered", R"({"unregistered": "false"})",
                             "unregistered: expected boolean"),
        errorCase<LoginUser>("NumberForUnregistered", R"({"unregistered": 0})",
                             "unregistered: expected boolean"),
        errorCase<LoginUser>("MissingUnregistered", R"({"appToken": "tok"})",
                             "unregistered: missing"),
        errorCase<LoginUser>("NullUnregistered", R"({"unregistered": null, "appToken": "tok"})",
                             "unregistered: missing"),
        // Records and lists.
        errorCase<DeviceRecord>("ListAsRecord", "[]", "expected object"),
        errorCase<CaptchaInfo>("TextAsRecord", R"("captcha")", "expected object"),
        errorCase<MyDeviceEntry>("TextAsNestedRecord", R"({"Device": "office"})",
                                 "Device: expected object"),
        errorCase<DeviceListResponse>("ListAsData", R"({"code": 0, "data": []})",
                                      "data: expected object"),
        errorCase<DeviceListResponse>("ObjectAsItems", R"({"data": {"items": {}}})",
                                      "data.items: expected list"),
        errorCase<UserInfo>("ObjectAsAuthorities", R"({"authorities": {"authorityId": 1}})",
                            "authorities: expected list"),
        errorCase<UseRecordListResponse>("NumberAsListElement",
                                         R"({"data": {"items": [{"ID": 1}, 3]}})",
                                         "data.items[1]: expected object"),
        errorCase<UseRecordListResponse>("NullAsListElement", R"({"data": {"items": [null]}})",
                                         "data.items[0]: expected object"),
        errorCase<DeviceListResponse>("WrongTypeInsideListElement",
                                      R"({"data": {"items": [{}, {"ID": 2}, {"connId": 5}]}})",
                                      "data.items[2].connId: expected text"),
        errorCase<DeviceListResponse>("WrongTypeInsideDeviceOfListElement",
                                      R"({"data": {"items": [{"Device": {"status": "1"}}]}})",
                                      "data.items[0].Device.status: expected integer"),
        errorCase<UserInfoResponse>(
            "WrongTypeInsideAuthoritiesElement",
            R"({"data": {"userInfo": {"authorities": [{}, {"authorityId": "888"}]}}})",
            "data.userInfo.authorities[1].authorityId: expected integer"),
        errorCase<MyDeviceDetailResponse>("TextAsDetail", R"({"data": {"remyDevice": "x"}})",
                                          "data.remyDevice: expected object"),
        errorCase<UserInfoResponse>("TextForCode", R"({"code": "0"})", "code: expected integer"),
    };
}

// Runs the single test below once for each entry of errorCases.
class RecordReadErrors : public ::testing::TestWithParam<ErrorCase> {};

// Checks both halves of a failed read: that there is no value, not even a partly filled one, and
// that the error names the place.
TEST_P(RecordReadErrors, FailWithTheKeyPath) {
    const ErrorCase& c = GetParam();
    const auto read = c.read(Json::parse(c.input));
    // The text after << is evaluated only when the expectation fails, which is exactly when there
    // is a value to dereference. Being an EXPECT, it lets the error be compared as well.
    EXPECT_FALSE(read.value.has_value()) << "read as " << read.value->dump();
    // Compared in full, so a change in the wording or in the path format breaks every case here.
    EXPECT_EQ(read.error, c.expectedError);
}

// Uses the case name as the suffix of the test name instead of an index.
INSTANTIATE_TEST_SUITE_P(WrongTypes, RecordReadErrors, ::testing::ValuesIn(errorCases()),
                         [](const auto& info) { return info.param.name; });

// The wrong value is the only thing wrong: the same map with a value of the right type reads.
TEST(RecordReadGoodValues, TheSameMapsWithRightTypesRead) {
    // Counterpart of WrongTypeInsideListElement: the one change is connId as the text "5" instead
    // of the number 5. It also shows that empty and partly filled list elements are accepted.
    EXPECT_TRUE(app::readRecord<app::DeviceListResponse>(
        Json::parse(R"({"data": {"items": [{}, {"ID": 2}, {"connId": "5"}]}})")));
    // Counterpart of NumberForVersionCode, with the code in quotes.
    EXPECT_TRUE(app::readRecord<app::UpgradeVersionResponse>(
        Json::parse(R"({"code": 0, "data": {"upgradeVersion": {"versionCode": "12"}}})")));
    // 9223372036854775807 is the largest signed 64-bit integer and must still be accepted, which
    // marks the upper limit that IntegerBeyondRange exceeds. Negative integers are fine too, and
    // false is a proper boolean.
    EXPECT_TRUE(app::readRecord<app::DeviceRecord>(
        Json::parse(R"({"ID": 9223372036854775807, "uid": -42, "isPhysicalDevice": false})")));
}

}  // namespace
