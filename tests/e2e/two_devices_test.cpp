// Two installations on one machine, each with its own profile, against the local servers: both
// register, open signalling and announce themselves, and both come back after the server drops
// every connection.
#include <gtest/gtest.h>

#include <set>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

// Both installations start at once: their registration and signalling may take a while.
constexpr int kStartTimeoutMs = 30000;

using nlohmann::json;

class TwoDevices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        ASSERT_TRUE(server.ok()) << "devserver did not start";
        for (e2e::AppInstance* app : {&first, &second}) {
            server.configure(*app);
            ASSERT_TRUE(app->writePreferences({{"showPrivacyDialog", "\"false\""}}));
        }
    }

    json connections() { return server.hook("GET", "/__test/signal/connections").value_or(json()); }

    std::set<std::string> boundIds() {
        std::set<std::string> ids;
        const json all = connections();
        if (all.contains("bound") && all["bound"].is_object()) {
            for (const auto& [id, value] : all["bound"].items()) {
                ids.insert(id);
            }
        }
        return ids;
    }

    // The "new" frames the server received, by sender.
    std::multiset<std::string> announcements() {
        std::multiset<std::string> senders;
        const json messages = server.hook("GET", "/__test/signal/messages").value_or(json());
        if (messages.is_array()) {
            for (const json& frame : messages) {
                if (frame.value("type", json()) == "new" && frame["from"].is_string()) {
                    senders.insert(frame["from"].get<std::string>());
                }
            }
        }
        return senders;
    }

    e2e::VirtualDisplay display;
    e2e::DevServerProcess server;
    e2e::AppInstance first{display.display()};
    e2e::AppInstance second{display.display()};
};

TEST_F(TwoDevices, BothRegisterAnnounceThemselvesAndComeBackAfterADrop) {
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(first.waitForOutput("route replace all with /home"))
        << first.output().toStdString();
    ASSERT_TRUE(second.waitForOutput("route replace all with /home"))
        << second.output().toStdString();
    ASSERT_TRUE(e2e::eventually([&] { return boundIds().size() == 2; }, kStartTimeoutMs))
        << connections().dump() << "\n"
        << first.output().toStdString() << "\n"
        << second.output().toStdString();
    const std::set<std::string> ids = boundIds();
    for (const std::string& id : ids) {
        EXPECT_EQ(announcements().count(id), 1u) << id;
    }
    EXPECT_EQ(connections()["open"], 2);
    ASSERT_TRUE(first.waitForOutput("SignalingState.ConnectionOpen"));
    ASSERT_TRUE(second.waitForOutput("SignalingState.ConnectionOpen"));

    // The server drops everybody: each device reconnects with exactly one new connection.
    ASSERT_TRUE(server.hook("POST", "/__test/signal/drop"));
    ASSERT_TRUE(e2e::eventually(
        [&] {
            const std::multiset<std::string> senders = announcements();
            return boundIds() == ids && senders.count(*ids.begin()) == 2 &&
                   senders.count(*ids.rbegin()) == 2;
        },
        kStartTimeoutMs))
        << connections().dump();
    EXPECT_EQ(connections()["open"], 2);
    EXPECT_EQ(boundIds(), ids);
}

}  // namespace
