// Absent versus empty: list pages, nested records marked only-when-present, envelope payloads.
#include <gtest/gtest.h>

#include "app/core/models/AccountModels.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/models/RecordModels.h"

namespace {

using app::Json;

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns T. After a failed read the caller goes on with a default T, so its own checks may fail
// as well.
template <typename T>
T readOrFail(const char* text) {
    auto read = app::readRecord<T>(Json::parse(text));
    EXPECT_TRUE(read) << read.error;
    return read.value.value_or(T{});
}

TEST(PagedItems, MissingItemsStayAbsentAndAreNotWritten) {
    const auto answer = readOrFail<app::DeviceListResponse>(R"({"code": 0, "data": {"total": 0}})");
    ASSERT_TRUE(answer.data);
    EXPECT_FALSE(answer.data->items.has_value());
    // Two ways of writing an absent field meet here: page and pageSize become null, while items is
    // dropped altogether.
    EXPECT_EQ(app::writeRecord(answer).dump(),
              R"({"code":0,"data":{"total":0,"page":null,"pageSize":null},"msg":null})");
}

// An empty list is a real answer, "no entries", and must not collapse into the absent case when
// written back.
TEST(PagedItems, EmptyItemsGiveAnEmptyListWrittenBack) {
    const auto answer = readOrFail<app::UseRecordListResponse>(R"({"data": {"items": []}})");
    ASSERT_TRUE(answer.data && answer.data->items);
    EXPECT_TRUE(answer.data->items->empty());
    EXPECT_EQ(app::writeRecord(answer).dump(),
              R"({"code":null,"data":{"items":[],"total":null,"page":null,"pageSize":null},)"
              R"("msg":null})");
}

TEST(PagedItems, NullItemsReadAsAbsent) {
    const auto page = readOrFail<app::MyDeviceListData>(R"({"items": null, "total": 3})");
    EXPECT_FALSE(page.items.has_value());
    // The null list does not spoil the rest of the page; total is still read.
    EXPECT_EQ(page.total, 3);
}

// The IDs 3, 1, 2 are sorted in neither direction, so any reordering would show.
TEST(PagedItems, ItemsKeepTheirOrder) {
    const auto page =
        readOrFail<app::UseRecordListData>(R"({"items": [{"ID": 3}, {"ID": 1}, {"ID": 2}]})");
    ASSERT_TRUE(page.items);
    ASSERT_EQ(page.items->size(), 3u);
    EXPECT_EQ((*page.items)[0].id, 3);
    EXPECT_EQ((*page.items)[1].id, 1);
    EXPECT_EQ((*page.items)[2].id, 2);
}

TEST(NestedDevice, EntryWithoutDeviceIsWrittenWithoutTheKey) {
    app::MyDeviceEntry entry;
    entry.deviceUUID = "dev-uuid";
    entry.role = "calling";
    const Json written = app::writeRecord(entry);
    // Device is written only when present, unlike connTimes, which is kept with a null. Code
    // reading this form has to test for the key.
    EXPECT_FALSE(written.contains("Device"));
    EXPECT_TRUE(written.contains("role") && written.contains("connTimes"));
    EXPECT_TRUE(written["connTimes"].is_null());
}

TEST(NestedDevice, NullDeviceReadsAsAbsent) {
    const auto entry = readOrFail<app::MyDeviceEntry>(R"({"ID": 31, "Device": null})");
    EXPECT_EQ(entry.id, 31);
    EXPECT_FALSE(entry.device.has_value());
}

TEST(NestedDevice, EmptyDeviceObjectIsPresentWithNullsInside) {
    const auto entry = readOrFail<app::MyDeviceEntry>(R"({"Device": {}})");
    ASSERT_TRUE(entry.device);
    // Every field inside is absent, so the result must equal that of a device built with nothing
    // set.
    EXPECT_EQ(app::writeRecord(entry)["Device"], app::writeRecord(app::ListedDevice{}));
}

// The input carries a role and a device status that this record type does not have. Both are
// ignored on reading without an error, so they are gone when the record is written again.
TEST(NestedDevice, DetailDeviceHasNoStatus) {
    const auto detail = readOrFail<app::MyDeviceDetailResponse>(
        R"({"code": 0, "data": {"remyDevice": {"ID": 1, "role": "called",
            "Device": {"ID": 7, "status": "not read"}}}})");
    ASSERT_TRUE(detail.data && detail.data->remyDevice && detail.data->remyDevice->device);
    const Json written = app::writeRecord(detail);
    const Json& remy = written["data"]["remyDevice"];
    EXPECT_FALSE(remy.contains("role"));
    EXPECT_EQ(remy["Device"]["ID"], 7);
    EXPECT_FALSE(remy["Device"].contains("status"));
    // Pins the number of keys, absent ones included, so adding or removing a field of this record
    // means changing the count here.
    EXPECT_EQ(remy["Device"].size(), 18u);
}

TEST(NestedDevice, DeviceRecordWithoutPasswordWritesNullPassword) {
    const auto device = readOrFail<app::DeviceRecord>(R"({"ID": 7, "connId": "123456789"})");
    EXPECT_FALSE(device.connPwd.has_value());
    const Json written = app::writeRecord(device);
    // The password key stays in place with a null, so a missing password is visible in the written
    // form.
    ASSERT_TRUE(written.contains("connPwd"));
    EXPECT_TRUE(written["connPwd"].is_null());
    EXPECT_EQ(written.size(), 19u);
}

TEST(EnvelopeData, EmptyDataObjectIsPresentAndWrittenEmpty) {
    const auto answer = readOrFail<app::MyDeviceDetailResponse>(R"({"code": 0, "data": {}})");
    ASSERT_TRUE(answer.data);
    EXPECT_FALSE(answer.data->remyDevice.has_value());
    // The data map is present but its only-when-present content is not, which leaves {}. The
    // missing msg is written as null.
    EXPECT_EQ(app::writeRecord(answer).dump(), R"({"code":0,"data":{},"msg":null})");
}

// Null data is treated as if the key were missing, and the key is then left out on writing, so the
// round trip does not give back the original text.
TEST(EnvelopeData, NullDataReadsAsAbsentAndIsLeftOut) {
    const auto answer =
        readOrFail<app::UpgradeVersionResponse>(R"({"code": 7, "data": null, "msg": "失败"})");
    EXPECT_FALSE(answer.data.has_value());
    EXPECT_EQ(app::writeRecord(answer).dump(), R"({"code":7,"msg":"失败"})");
}

// Authorities follow the same rule as items: an empty list is written as [], a missing one leaves
// no key. A null authority is dropped in the same way.
TEST(EnvelopeData, AuthoritiesEmptyVersusMissing) {
    const auto withEmpty = readOrFail<app::UserInfo>(R"({"authorities": []})");
    ASSERT_TRUE(withEmpty.authorities);
    EXPECT_TRUE(withEmpty.authorities->empty());
    EXPECT_EQ(app::writeRecord(withEmpty)["authorities"], Json::array());

    const auto missing = readOrFail<app::UserInfo>(R"({"authority": null})");
    EXPECT_FALSE(missing.authorities.has_value());
    EXPECT_FALSE(app::writeRecord(missing).contains("authorities"));
    EXPECT_FALSE(app::writeRecord(missing).contains("authority"));
}

// These fields take any JSON value, so presence must not be judged by truth: 0 and "" are both
// present and written as they came. The dump also shows that key order, "b" before "a", is kept
// inside such a value.
TEST(AnyValueFields, AreKeptExactlyAsGiven) {
    const auto role = readOrFail<app::Authority>(
        R"({"DeletedAt": {"b": [1, 2.5, "x"], "a": false}, "menus": 0, "children": ""})");
    ASSERT_TRUE(role.deletedAt && role.menus && role.children);
    EXPECT_EQ(role.deletedAt->dump(), R"({"b":[1,2.5,"x"],"a":false})");
    EXPECT_EQ(*role.menus, Json(0));
    EXPECT_EQ(*role.children, Json(""));
    EXPECT_FALSE(role.dataAuthorityId.has_value());
}

}  // namespace
