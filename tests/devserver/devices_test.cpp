// Device registration and the account's device entries, including who may change which entry.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "tests/devserver/DevServerTestClient.h"

namespace devserver::test {
namespace {

// A null or a number yields the marker, where get<std::string>() would throw on it. A field of the
// wrong type then fails as an ordinary mismatch that shows the marker.
std::string text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string("<not text>");
}

// Collects the keys in the object's iteration order, so comparing two results checks the order of
// the keys as well as their names.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// A device record as the app sends it: all 19 keys, absent ones null.
Json deviceRecord(const Json& uuid, const Json& connId = nullptr) {
    // Every key is first set to null, so the later assignments only replace values. The record
    // keeps its 19 keys and their order whichever fields are filled in.
    Json record = Json::object();
    for (const char* key :
         {"ID", "uuid", "CreatedAt", "UpdatedAt", "connId", "connPwd", "connPwdOnce",
          "cryptConnPwd", "uid", "name", "home", "hostName", "platform", "systemVersion", "brand",
          "fingerprint", "isPhysicalDevice", "lastConnectAt", "status"}) {
        record[key] = nullptr;
    }
    // The uuid is taken as Json rather than as text so that a test can pass nullptr and send a
    // device without one.
    record["uuid"] = uuid;
    record["connId"] = connId;
    record["name"] = "work laptop";
    record["hostName"] = "laptop-7";
    record["platform"] = "linux";
    return record;
}

// A device entry as the app builds it from a device record and a role.
Json deviceEntry(const Json& device, const char* role) {
    // The device must hold uuid, connId and name: it is read through a const reference, where
    // operator[] does not add a missing key and its behaviour is undefined. Tests pass the record
    // returned by registerDevice(), so connId is the one the server assigned. The uid stays null;
    // the account is known only from the token sent with the request.
    Json entry = Json::object();
    for (const char* key : {"ID", "CreatedAt", "UpdatedAt", "uid", "deviceUUID", "role", "connId",
                            "connPwd", "cryptConnPwd", "name", "lastConnAt", "connTimes"}) {
        entry[key] = nullptr;
    }
    entry["deviceUUID"] = device["uuid"];
    entry["role"] = role;
    entry["connId"] = device["connId"];
    // A fixed value, so that a later test can tell whether the stored hash was changed by
    // comparing it with this same text.
    entry["cryptConnPwd"] = "$2a$10$abcdefghijklmnopqrstuv";
    entry["name"] = device["name"];
    return entry;
}

// Gives each test two accounts that are both signed in: owner, which registers the devices, and
// other, which has none. GoogleTest builds a new fixture object per test, so tokens are not
// carried from one test to the next.
class Devices : public DevServerTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the lines below need the server. If an ASSERT here
        // fails, GoogleTest skips the test body, so no test runs with a missing account.
        DevServerTest::SetUp();
        ASSERT_TRUE(server->state().accounts.addAccount(QStringLiteral("13800000011"),
                                                        QStringLiteral("pw-owner")));
        ASSERT_TRUE(server->state().accounts.addAccount(QStringLiteral("13800000012"),
                                                        QStringLiteral("pw-other")));
        owner = signIn(QStringLiteral("13800000011"), QStringLiteral("pw-owner"));
        other = signIn(QStringLiteral("13800000012"), QStringLiteral("pw-other"));
    }

    // An empty token stands for a signed-out device. The check is an EXPECT because ASSERT macros
    // return without a value and do not compile in a function that returns one.
    Json registerDevice(const Json& record, const QString& token) {
        const Answer answer = api("POST", QStringLiteral("/base/createDeviceByApp"), record, token);
        EXPECT_EQ(answer.code(), 0) << answer.body.data();
        return answer.json["data"];
    }

    // Returns the whole data object, so callers can look at total, page and pageSize as well as at
    // the items.
    Json list(const QString& token) {
        const Answer answer =
            api("GET", QStringLiteral("/myDevice/getMyDeviceListByApp"), Json::object(), token);
        EXPECT_EQ(answer.code(), 0) << answer.body.data();
        return answer.json["data"];
    }

    // Tokens from signIn(), not account names. The test passes one of them to say who is asking.
    QString owner;
    QString other;
};

TEST_F(Devices, RegistrationAssignsDeviceIdAndPasswordAndKeepsThemForTheSameUuid) {
    const Json first = registerDevice(deviceRecord("uuid-a"), owner);
    EXPECT_EQ(keysOf(first),
              keysOf(deviceRecord("x")));  // the 19 keys of a device record, in their order
    const QString connId = toQString(text(first["connId"]));
    // One digit from 1 to 9 and eight more make exactly nine digits: 100000000 fits, 012345678
    // does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9]\\d{8}$")).match(connId).hasMatch())
        << connId.toStdString();
    // Leading zeros are allowed here, unlike in the device ID: "007" is a valid password and has
    // to stay text to keep its zeros.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3}$"))
                    .match(toQString(text(first["connPwd"])))
                    .hasMatch());
    EXPECT_TRUE(first["ID"].is_number_integer());
    EXPECT_EQ(text(first["hostName"]), "laptop-7");

    // The second record again has null for ID, connId and connPwd. Equal values in the answer must
    // therefore come from what the server stored under the uuid, not from the request.
    const Json again = registerDevice(deviceRecord("uuid-a"), owner);
    EXPECT_EQ(again["ID"], first["ID"]);
    EXPECT_EQ(again["connId"], first["connId"]);
    EXPECT_EQ(again["connPwd"], first["connPwd"]);

    const Json otherDevice = registerDevice(deviceRecord("uuid-b"), owner);
    EXPECT_NE(otherDevice["ID"], first["ID"]);
    EXPECT_NE(otherDevice["connId"], first["connId"]);
}

TEST_F(Devices, ASignedOutDeviceRegistersWithoutOwnerAndKeepsItsOwnerOnSignedOutUpdates) {
    const Json anonymous = registerDevice(deviceRecord("uuid-free"), QString());
    EXPECT_TRUE(anonymous["uid"].is_null());
    // Registering the same uuid with a token gives the ownerless device its owner.
    const Json owned = registerDevice(deviceRecord("uuid-free"), owner);
    ASSERT_TRUE(owned["uid"].is_number_integer());
    // The update carries a null uid and is sent without a token. Neither may clear the owner,
    // while the status in the same record must still be taken over.
    Json update = deviceRecord("uuid-free");
    update["status"] = 1;
    const Answer answer = api("PUT", "/base/updateDeviceByApp", update);
    EXPECT_EQ(answer.code(), 0);
    EXPECT_EQ(answer.json["data"]["uid"], owned["uid"]);
    EXPECT_EQ(answer.json["data"]["status"], 1);
}

TEST_F(Devices, ADeviceWithoutUuidGetsOneAndAKnownDeviceIdIsKept) {
    const Json fresh = registerDevice(deviceRecord(nullptr), owner);
    EXPECT_FALSE(text(fresh["uuid"]).empty());
    // A device that already holds a device ID (from an earlier run) keeps it.
    const Json returning = registerDevice(deviceRecord("uuid-c", "123456789"), owner);
    EXPECT_EQ(text(returning["connId"]), "123456789");
    // ...unless another device has it.
    const Json clash = registerDevice(deviceRecord("uuid-d", "123456789"), owner);
    EXPECT_NE(text(clash["connId"]), "123456789");
}

TEST_F(Devices, StatusUpdateShowsInTheAccountsDeviceList) {
    const Json device = registerDevice(deviceRecord("uuid-a"), owner);
    // Starts from the server's answer, so the update sends back the assigned ID and passwords and
    // differs only in status.
    Json online = device;
    online["status"] = 1;
    EXPECT_EQ(api("PUT", QStringLiteral("/base/updateDeviceByApp"), online, owner).code(), 0);
    // An update does not create a device: a uuid that was never registered is refused with code 7.
    EXPECT_EQ(
        api("PUT", QStringLiteral("/base/updateDeviceByApp"), deviceRecord("uuid-unknown"), owner)
            .code(),
        7);

    ASSERT_EQ(api("POST", QStringLiteral("/myDevice/createMyDeviceByApp"),
                  deviceEntry(device, "calling"), owner)
                  .code(),
              0);
    const Json data = list(owner);
    EXPECT_EQ(data["total"], 1);
    EXPECT_EQ(data["page"], 1);
    EXPECT_TRUE(data["pageSize"].is_number_integer());
    const Json& item = data["items"][0];
    EXPECT_EQ(item["deviceUUID"], "uuid-a");
    EXPECT_EQ(item["role"], "calling");
    // Creating the entry counts as the first connection, so the counter starts at 1 and not at 0.
    EXPECT_EQ(item["connTimes"], 1);
    ASSERT_TRUE(item["Device"].is_object());
    // The password key stays in the nested record with a null value. Dropping the key instead
    // would leave 18 and fail here.
    EXPECT_EQ(item["Device"].size(), 19u);
    EXPECT_EQ(item["Device"]["status"], 1);
    EXPECT_EQ(item["Device"]["platform"], "linux");
    EXPECT_TRUE(item["Device"]["connPwd"].is_null()) << "no plain password in a listing";
}

TEST_F(Devices, EntryLifecycleCreateAgainUpdateFindDelete) {
    const Json device = registerDevice(deviceRecord("uuid-a"), owner);
    api("POST", QStringLiteral("/myDevice/createMyDeviceByApp"), deviceEntry(device, "calling"),
        owner);
    // The role differs but the device is the same, so this call raises connTimes from 1 to 2 and
    // adds no second entry.
    api("POST", QStringLiteral("/myDevice/createMyDeviceByApp"), deviceEntry(device, "called"),
        owner);
    Json data = list(owner);
    ASSERT_EQ(data["total"], 1) << "the same device is one entry";
    const Json id = data["items"][0]["ID"];
    EXPECT_EQ(data["items"][0]["connTimes"], 2);

    // The entry is addressed by its ID, and only the fields to change are sent along.
    ASSERT_EQ(api("PUT", QStringLiteral("/myDevice/updateMyDeviceByApp"),
                  Json{{"ID", id}, {"name", "office"}, {"cryptConnPwd", "$2a$10$newhash"}}, owner)
                  .code(),
              0);
    // An empty hash means "no new password".
    ASSERT_EQ(api("PUT", QStringLiteral("/myDevice/updateMyDeviceByApp"),
                  Json{{"ID", id}, {"name", "office 2"}, {"cryptConnPwd", ""}}, owner)
                  .code(),
              0);
    const Answer found = apiNoBody(
        "GET", QStringLiteral("/myDevice/findMyDeviceByApp?ID=%1").arg(id.get<qint64>()), owner);
    ASSERT_EQ(found.code(), 0);
    const Json& detail = found.json["data"]["remyDevice"];
    EXPECT_EQ(detail["name"], "office 2");
    // The hash from the first update has survived the second one, which changed the name but sent
    // an empty hash.
    EXPECT_EQ(detail["cryptConnPwd"], "$2a$10$newhash");
    // The answer for a single entry has another shape than the list: it has no role, and its
    // nested device lacks status, which leaves 18 of the 19 keys.
    EXPECT_FALSE(detail.contains("role"));
    EXPECT_EQ(detail["Device"].size(), 18u);
    EXPECT_FALSE(detail["Device"].contains("status"));

    EXPECT_EQ(
        api("DELETE", QStringLiteral("/myDevice/deleteMyDeviceByApp"), Json{{"ID", id}}, owner)
            .code(),
        0);
    EXPECT_EQ(list(owner)["total"], 0);
}

TEST_F(Devices, AnotherAccountCanNeitherSeeNorChangeTheEntries) {
    const Json device = registerDevice(deviceRecord("uuid-a"), owner);
    api("POST", QStringLiteral("/myDevice/createMyDeviceByApp"), deviceEntry(device, "calling"),
        owner);
    // This has to be a copy. list() returns a temporary, and a reference to an element inside it
    // would dangle after this statement.
    const Json id = list(owner)["items"][0]["ID"];

    EXPECT_EQ(list(other)["total"], 0);
    // The calls are stored as functions so that the loop below can hold all three to the same code
    // and message. They capture id and other by reference, which both outlive the loop.
    const std::vector<std::pair<QByteArray, std::function<Answer()>>> attempts = {
        {"update",
         [&] {
             return api("PUT", QStringLiteral("/myDevice/updateMyDeviceByApp"),
                        Json{{"ID", id}, {"name", "stolen"}, {"cryptConnPwd", "$2a$10$x"}}, other);
         }},
        {"delete",
         [&] {
             return api("DELETE", QStringLiteral("/myDevice/deleteMyDeviceByApp"), Json{{"ID", id}},
                        other);
         }},
        {"find",
         [&] {
             return apiNoBody(
                 "GET", QStringLiteral("/myDevice/findMyDeviceByApp?ID=%1").arg(id.get<qint64>()),
                 other);
         }},
    };
    for (const auto& [name, attempt] : attempts) {
        const Answer answer = attempt();
        EXPECT_EQ(answer.code(), 7) << name.data();
        EXPECT_EQ(answer.msg(), QStringLiteral("无权操作")) << name.data();
    }
    // Read back as the owner after all three attempts: the entry still being there rules out the
    // delete, and the old name and hash rule out the update.
    const Json kept = list(owner)["items"][0];
    EXPECT_EQ(kept["name"], "work laptop");
    EXPECT_EQ(kept["cryptConnPwd"], "$2a$10$abcdefghijklmnopqrstuv");
}

TEST_F(Devices, FieldsOfTheWrongTypeAreRefused) {
    // The ID is sent as the text "1" where the server's own IDs are integers.
    EXPECT_EQ(
        api("DELETE", QStringLiteral("/myDevice/deleteMyDeviceByApp"), Json{{"ID", "1"}}, owner)
            .code(),
        7);
    Json record = deviceRecord("uuid-a");
    // Other tests send status as the number 1. The same value as text makes the whole registration
    // fail.
    record["status"] = "1";
    EXPECT_EQ(api("POST", QStringLiteral("/base/createDeviceByApp"), record, owner).code(), 7);
}

}  // namespace
}  // namespace devserver::test
