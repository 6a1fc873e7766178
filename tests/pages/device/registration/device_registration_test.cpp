/*
 * Exercises a device's registration at app start against two servers: a local test API server
 * reached through the client, and a fake one whose answer a test sets and can hold back. A test
 * starts an app run over a harness that keeps the encrypted record, awaits the setup, then
 * compares the record in memory, the stored one, the request bodies and the records announced to
 * start signalling. Runs within one test share the harness, so a second startApp plays the next
 * start of the app. Stored records and faults have to be in place before the request they are
 * meant to influence.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/pages/device/registration/RegistrationRules.h"
#include "devserver/Fault.h"
#include "tests/core/api/api_test_server.h"
#include "tests/pages/device/registration/RegistrationFixture.h"

namespace {

using app::DeviceRecord;
using app::Json;
using tmtest::AppRun;

// An absent text counts as no match. The search is not anchored by itself, so patterns need ^ and
// $: without them "[0-9]{3}" would also accept "12345".
bool matches(const std::optional<std::string>& text, const char* pattern) {
    return text && QRegularExpression(QString::fromLatin1(pattern))
                       .match(QString::fromStdString(*text))
                       .hasMatch();
}

// The bodies of every registration request the server received, in order.
std::vector<Json> registrationBodies(const Json& requests) {
    std::vector<Json> bodies;
    for (const Json& request : requests) {
        // Recorded paths carry the "/api" prefix, while the fault table in failRegistration is
        // keyed without it.
        if (request["path"] == "/api/base/createDeviceByApp") {
            // The body was recorded as text, so it is parsed a second time here; text that is not
            // JSON throws and fails the test.
            bodies.push_back(Json::parse(request["body"].get<std::string>()));
        }
    }
    return bodies;
}

class RegistrationServerTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the next line would dereference prefs even if it was never opened.
        if (HasFatalFailure()) {
            return;
        }
        harness.open(*prefs);
    }

    // Each call gives a new run over the same harness and client, so what one run stored is there
    // for the next.
    std::unique_ptr<AppRun> startApp() {
        return harness.startApp(app::DeviceRegistration::throughApi(*client));
    }

    // A first run that registers; its record as the server made it.
    DeviceRecord registerFirstRun() {
        // The run is destroyed on return, so a later run in the same test can know this record
        // through the store or the server, not through shared memory.
        auto run = startApp();
        tmtest::await(run->registration->setUpThisDevice());
        EXPECT_TRUE(app::hasText(run->device().connId));
        return run->device();
    }

    tmtest::DeviceStoreHarness harness;
};

TEST_F(RegistrationServerTest, FirstRunRegistersStoresEncryptedAndStartsSignallingOnce) {
    auto run = startApp();
    tmtest::await(run->registration->setUpThisDevice());

    const DeviceRecord& device = run->device();
    // Nine digits with no leading zero: "100000000" passes, "012345678" does not. The password
    // below may start with a zero, as in "042".
    EXPECT_TRUE(matches(device.connId, "^[1-9][0-9]{8}$")) << device.connId.value_or("none");
    EXPECT_TRUE(matches(device.connPwd, "^[0-9]{3}$")) << device.connPwd.value_or("none");
    EXPECT_TRUE(app::hasText(device.uuid));
    EXPECT_TRUE(run->registration->registeredWithServer());

    // An ASSERT, because the next line indexes the first element and must not run on an empty
    // list.
    ASSERT_EQ(run->announced.size(), 1u);
    EXPECT_EQ(run->announced[0], device);

    // Stored as the server's record, and only in encrypted form.
    EXPECT_EQ(harness.storedRecord(), std::optional<Json>(app::writeRecord(device)));
    const auto cipherText = harness.storedCipherText();
    ASSERT_TRUE(cipherText);
    // The ID is known to be nine digits by now, so finding it in the stored text would mean the
    // record was written in the clear. The key name on the next line catches the same for the
    // field names.
    EXPECT_EQ(cipherText->find(*device.connId), std::string::npos);
    EXPECT_EQ(cipherText->find("connPwd"), std::string::npos);

    // The request: no IDs yet, the machine's names and system values.
    const auto bodies = registrationBodies(requests());
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0],
              app::writeRecord(app::registrationRequest(DeviceRecord{}, tmtest::testMachine())));
    // The comparison above uses the app's own request builder on both sides of the rule; these
    // literals pin the values independently of it.
    EXPECT_EQ(bodies[0]["platform"], "linux");
    EXPECT_EQ(bodies[0]["name"], "Debian GNU/Linux");
}

TEST_F(RegistrationServerTest, NextRunKeepsTheDeviceIdAndPassword) {
    const DeviceRecord first = registerFirstRun();
    // Drops the first run's request, so the count of one further down belongs to the second run
    // alone.
    server->state().requests.clear();

    auto next = startApp();
    tmtest::await(next->registration->setUpThisDevice());

    EXPECT_EQ(next->device().uuid, first.uuid);
    EXPECT_EQ(next->device().connId, first.connId);
    EXPECT_EQ(next->device().connPwd, first.connPwd);
    ASSERT_EQ(next->announced.size(), 1u);
    EXPECT_EQ(next->announced[0].connId, first.connId);
    const auto bodies = registrationBodies(requests());
    ASSERT_EQ(bodies.size(), 1u);
    // The second request names the device by its stored IDs, which is what lets the server answer
    // with the same record instead of a new one.
    EXPECT_EQ(bodies[0]["uuid"], *first.uuid);
    EXPECT_EQ(bodies[0]["connId"], *first.connId);
    EXPECT_EQ(harness.storedRecord(), std::optional<Json>(app::writeRecord(next->device())));
}

// Each parameter is the text form of one fault, which parseFault turns into what the server does
// to the registration request.
class FailingServerTest : public RegistrationServerTest,
                          public testing::WithParamInterface<const char*> {
protected:
    // No count is passed, so the fault is not used up by resends; a test that wants the server
    // back calls clearAll. The parse result is dereferenced unchecked, so a parameter must be a
    // text parseFault knows.
    void failRegistration() {
        server->state().faults.set("/base/createDeviceByApp",
                                   *devserver::parseFault(QString::fromLatin1(GetParam())),
                                   std::nullopt);
    }
};

TEST_P(FailingServerTest, KeepsTheStoredRecordAndStillStartsSignalling) {
    const DeviceRecord stored = registerFirstRun();
    const auto cipherText = harness.storedCipherText();
    // Has to follow registerFirstRun, which needs a working server to produce the record that is
    // then kept.
    failRegistration();

    auto next = startApp();
    tmtest::await(next->registration->setUpThisDevice());

    EXPECT_EQ(next->device(), stored);
    EXPECT_FALSE(next->registration->registeredWithServer());
    // Equal cipher text is a stronger check than an equal record: a repeated save of the same
    // values would be expected to encrypt to different bytes.
    EXPECT_EQ(harness.storedCipherText(), cipherText);  // nothing saved
    ASSERT_EQ(next->announced.size(), 1u);
    EXPECT_EQ(next->announced[0], stored);
    // The second run did reach the server (the network layer resends on a dropped connection).
    EXPECT_GE(registrationBodies(requests()).size(), 2u);
}

TEST_P(FailingServerTest, OnAFirstRunWaitsForARetryBeforeStartingSignalling) {
    failRegistration();
    auto run = startApp();
    tmtest::await(run->registration->setUpThisDevice());

    // With nothing stored and no answer, the run is left with the machine's own values and no
    // connId, so there is nothing to start signalling with.
    EXPECT_EQ(run->device(), app::freshDeviceRecord(tmtest::testMachine()));
    EXPECT_FALSE(harness.storedCipherText());
    EXPECT_TRUE(run->announced.empty());
    EXPECT_FALSE(run->registration->announced());

    // The same run is used again after the fault is lifted: the retry alone must register, store
    // and announce, without a restart.
    server->state().faults.clearAll();
    tmtest::await(run->registration->retryRegistration());

    EXPECT_TRUE(matches(run->device().connId, "^[1-9][0-9]{8}$"));
    ASSERT_EQ(run->announced.size(), 1u);
    EXPECT_EQ(run->announced[0], run->device());
    EXPECT_EQ(harness.storedRecord(), std::optional<Json>(app::writeRecord(run->device())));
}

// Each of the nine faults runs through both tests above, giving 18 tests.
INSTANTIATE_TEST_SUITE_P(Faults, FailingServerTest,
                         testing::Values("code7", "code7reload", "code7reloadText", "code500",
                                         "http404", "http500", "notJson", "jsonArray", "drop"));

TEST_F(RegistrationServerTest, ARetryAfterSignallingStartedUpdatesTheRecordWithoutARestart) {
    auto run = startApp();
    tmtest::await(run->registration->setUpThisDevice());
    const DeviceRecord first = run->device();

    tmtest::await(run->registration->retryRegistration());

    EXPECT_EQ(run->device().connId, first.connId);
    // Two requests but one announcement: the retry refreshes the record and does not start
    // signalling a second time.
    EXPECT_EQ(run->announced.size(), 1u);
    EXPECT_EQ(registrationBodies(requests()).size(), 2u);
}

// A stored record and a stand-in server, for answers the real server does not give and for
// answers that are held back.
class StoredRecordTest : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs) << error.toStdString();
        harness.open(*prefs);
        // Saved before a run is started, so that the run begins from this record and not from a
        // fresh one.
        ASSERT_TRUE(tmtest::await(harness.store->saveDeviceConfig(app::writeRecord(stored))));
    }

    // Its connId and password differ from those in fullRecord, so a test can tell from the connId
    // alone whether the answer was taken: "111222333" is kept, "999888777" is new.
    static DeviceRecord storedRecord() {
        DeviceRecord device;
        device.id = 4;
        device.uuid = "uuid-stored";
        device.connId = "111222333";
        device.connPwd = "555";
        device.platform = "linux";
        return device;
    }

    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    tmtest::DeviceStoreHarness harness;
    tmtest::FakeDeviceServer server;
    const DeviceRecord stored = storedRecord();
};

// A sound answer for the same device, with the uuid of the stored record. The helpers below spoil
// one key at a time, so a refusal can be traced to that key.
Json fullRecord() {
    return Json{{"ID", 4},          {"uuid", "uuid-stored"}, {"connId", "999888777"},
                {"connPwd", "123"}, {"status", 0},           {"platform", "linux"}};
}

Json withoutKey(const char* key) {
    Json record = fullRecord();
    record.erase(key);
    return record;
}

Json withValue(const char* key, Json value) {
    Json record = fullRecord();
    record[key] = std::move(value);
    return record;
}

Json success(Json data) {
    return Json{{"code", 0}, {"data", std::move(data)}, {"msg", "创建成功"}};
}

// The pair holds the test's name and the complete answer the fake server gives.
class MalformedAnswerTest : public StoredRecordTest,
                            public testing::WithParamInterface<std::pair<const char*, Json>> {};

TEST_P(MalformedAnswerTest, KeepsTheStoredRecord) {
    server.answer = GetParam().second;
    const auto cipherText = harness.storedCipherText();
    auto run = harness.startApp(server.call());

    tmtest::await(run->registration->setUpThisDevice());

    // One request must have gone out; otherwise an unchanged record would prove nothing about how
    // the answer was handled.
    ASSERT_EQ(server.bodies.size(), 1u);
    EXPECT_EQ(server.bodies[0].uuid, stored.uuid);
    EXPECT_EQ(server.bodies[0].connId, stored.connId);
    EXPECT_EQ(run->device(), stored);
    EXPECT_EQ(harness.storedCipherText(), cipherText);
    ASSERT_EQ(run->announced.size(), 1u);
    EXPECT_EQ(run->announced[0], stored);
}

// Covers missing, empty and wrongly typed keys, data that is not a filled map, and a sound record
// under a code other than the number 0. The names become test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, MalformedAnswerTest,
    testing::Values(std::pair{"NoUuid", success(withoutKey("uuid"))},
                    std::pair{"NoConnId", success(withoutKey("connId"))},
                    std::pair{"EmptyConnId", success(withValue("connId", ""))},
                    std::pair{"ConnIdAsNumber", success(withValue("connId", 999888777))},
                    std::pair{"EmptyData", success(Json::object())},
                    std::pair{"NullData", success(nullptr)},
                    std::pair{"ListData", success(Json::array({fullRecord()}))},
                    std::pair{"ErrorWithRecord",
                              Json{{"code", 7}, {"data", fullRecord()}, {"msg", "x"}}},
                    std::pair{"CodeAsText", Json{{"code", "0"}, {"data", fullRecord()}}}),
    [](const auto& info) { return std::string(info.param.first); });

TEST_F(StoredRecordTest, ASoundAnswerIsTaken) {
    // The stand-in with a sound answer: the table above fails for its answers, not the setup.
    server.answer = success(fullRecord());
    auto run = harness.startApp(server.call());
    tmtest::await(run->registration->setUpThisDevice());
    EXPECT_EQ(run->device().connId, "999888777");
    EXPECT_EQ(harness.storedRecord()->value("connId", ""), "999888777");
}

class RegistrationInFlightTest : public StoredRecordTest {
protected:
    tmtest::AnswerGate gate;
};

TEST_F(RegistrationInFlightTest, AReleasedRegistrationIgnoresTheLateAnswer) {
    server.answer = success(fullRecord());
    server.gate = &gate;
    const auto cipherText = harness.storedCipherText();
    auto run = harness.startApp(server.call());

    // The task starts at once and is kept, not awaited: awaiting it here would block on the closed
    // gate. The wait below runs the event loop until the request has arrived.
    QCoro::Task<> setUp = run->registration->setUpThisDevice();
    ASSERT_TRUE(tmtest::waitUntil([&] { return !server.bodies.empty(); }));
    // Destroys the registration while its request is pending. The late answer then has to end the
    // task without touching the record, the store or signalling.
    run->registration.reset();
    emit gate.opened();
    ASSERT_TRUE(tmtest::waitUntil([&] { return setUp.isReady(); }));

    EXPECT_EQ(run->device(), stored);
    EXPECT_EQ(harness.storedCipherText(), cipherText);
    EXPECT_TRUE(run->announced.empty());
}

TEST_F(RegistrationInFlightTest, ASecondStartWhileRegisteringSendsNothing) {
    server.answer = success(fullRecord());
    server.gate = &gate;
    auto run = harness.startApp(server.call());

    QCoro::Task<> first = run->registration->setUpThisDevice();
    ASSERT_TRUE(tmtest::waitUntil([&] { return !server.bodies.empty(); }));
    EXPECT_TRUE(run->registration->busy());
    // Both calls finish while the gate is still closed, so they return early and do not wait for
    // the first registration's answer.
    tmtest::await(run->registration->setUpThisDevice());
    tmtest::await(run->registration->retryRegistration());
    emit gate.opened();
    ASSERT_TRUE(tmtest::waitUntil([&] { return first.isReady(); }));

    EXPECT_EQ(server.bodies.size(), 1u);
    EXPECT_FALSE(run->registration->busy());
    ASSERT_EQ(run->announced.size(), 1u);
    EXPECT_EQ(run->announced[0].connId, "999888777");
}

}  // namespace
