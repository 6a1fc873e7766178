// An installation asked to stop in the middle of a session (SIGTERM from a service manager or a
// shutdown, Ctrl+C in a terminal) ends the session as its user would, with "bye", and exits with
// 0; the other side ends its session on that "bye" and goes on running.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/session_pair.h"

namespace {

using nlohmann::json;

struct StopCase {
    const char* name;
    bool hostStops;  // otherwise the controller
    int signal;
};

void PrintTo(const StopCase& stopCase, std::ostream* out) {
    *out << stopCase.name;
}

class StopDuringSession : public ::testing::TestWithParam<StopCase> {
protected:
    // The "bye" frames the server received, by sender.
    std::vector<std::string> byeSenders() {
        std::vector<std::string> senders;
        const json messages =
            pair.server().hook("GET", "/__test/signal/messages").value_or(json::array());
        for (const json& frame : messages) {
            if (frame.value("type", json()) == "bye" && frame["from"].is_string()) {
                senders.push_back(frame["from"].get<std::string>());
            }
        }
        return senders;
    }

    e2e::SessionPair pair;
};

TEST_P(StopDuringSession, EndsTheSessionWithByeAndExitsWithZero) {
    ASSERT_TRUE(pair.start()) << pair.lastError().toStdString();
    ASSERT_TRUE(pair.connect()) << pair.lastError().toStdString();
    e2e::AppInstance& stopping = GetParam().hostStops ? pair.host() : pair.controller();
    e2e::AppInstance& other = GetParam().hostStops ? pair.controller() : pair.host();
    const QString hangup = QStringLiteral("] [debug] hangup");
    const int hangupsBefore = int(other.output().count(hangup));
    ASSERT_TRUE(byeSenders().empty());

    // A false here comes with the reason (exit status, signal, time) in the failure below.
    EXPECT_TRUE(stopping.stop(GetParam().signal));

    // "bye" came from the side that stopped, before its connection closed: the other side ends
    // the session on it (not on the server's "leave", which only says a device went away).
    const std::vector<std::string> byes = byeSenders();
    ASSERT_EQ(byes.size(), 1u);
    EXPECT_EQ(byes.front() == pair.hostId(), GetParam().hostStops);
    EXPECT_TRUE(other.waitForOutput(QStringLiteral("] [debug] bye: "), 15000))
        << other.output().right(3000).toStdString();
    EXPECT_TRUE(other.waitForOutput(hangup, 15000, hangupsBefore + 1));
    // The other side lives on and stays online.
    EXPECT_TRUE(other.running());
    EXPECT_TRUE(e2e::eventually([&] {
        const json connections =
            pair.server().hook("GET", "/__test/signal/connections").value_or(json());
        return connections.contains("bound") && connections["bound"].size() == 1;
    }));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringSession,
                         ::testing::Values(StopCase{"ControllerOnSigterm", false, SIGTERM},
                                           StopCase{"ControllerOnSigint", false, SIGINT},
                                           StopCase{"HostOnSigterm", true, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
