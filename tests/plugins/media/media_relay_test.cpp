// Sessions that only a TURN relay carries: with "iceTransportPolicy": "relay" a connection
// announces and uses nothing but the candidates of its allocations on coturn (on loopback, with
// the TURN URL and REST credentials that a devserver process started for that coturn hands out),
// and still connects and carries data.
#include <gtest/gtest.h>

#include <cstdio>

#include <QElapsedTimer>
#include <QVariantList>
#include <QVariantMap>

#include "devserver/DevServerOptions.h"
#include "devserver/TurnCredentials.h"
#include "plugins/media/media_channel.h"
#include "tests/e2e/support/coturn_process.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/plugins/media/media_channel_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

namespace method = app::media::method;
namespace event = app::media::event;

using mediatest::candidateType;
using mediatest::Event;
using mediatest::kConnectMs;

class RelayOnlyTest : public mediatest::MediaChannelFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(coturn_.ok()) << coturn_.output().toStdString();
        ASSERT_TRUE(devServer_.ok());
        const auto answer = devServer_.send(
            "GET", QStringLiteral("/api/turn?service=turn&username=relay-test"), nullptr);
        ASSERT_TRUE(answer && answer->contains("uris") && answer->contains("username") &&
                    answer->contains("password"));
        credentials_ = *answer;
    }

    // The configuration the app builds from the devserver's "/api/turn" answer.
    QVariantMap configuration(const QString& policy) const {
        QVariantList urls;
        for (const auto& uri : credentials_["uris"]) {
            urls.append(QString::fromStdString(uri.get<std::string>()));
        }
        const QVariantMap server{
            {"urls", urls},
            {"username", QString::fromStdString(credentials_["username"].get<std::string>())},
            {"credential", QString::fromStdString(credentials_["password"].get<std::string>())}};
        return {{"iceServers", QVariantList{server}}, {"iceTransportPolicy", policy}};
    }

    QStringList candidateTypes(const QString& id) const {
        QStringList types;
        for (const Event& e : eventsOf(id, event::iceCandidate)) {
            types.append(
                candidateType(e.payload.value("candidate").toMap().value("candidate").toString()));
        }
        return types;
    }

    e2e::CoturnProcess coturn_;
    e2e::DevServerProcess devServer_{coturn_.devServerArguments()};
    nlohmann::json credentials_;
};

TEST_F(RelayOnlyTest, DevServerHandsOutThisRelayWithCredentialsOfItsSecret) {
    const QVariantList servers = configuration("relay").value("iceServers").toList();
    ASSERT_EQ(servers.size(), 1);
    const QVariantMap server = servers[0].toMap();
    EXPECT_EQ(server.value("urls").toStringList(), QStringList{coturn_.url() + "?transport=udp"});
    // By default coturn trusts the secret the devserver signs with by default.
    EXPECT_EQ(coturn_.secret(), devserver::DevServerOptions().turnSecret);
    EXPECT_EQ(server.value("credential").toString(),
              devserver::turnPassword(coturn_.secret(), server.value("username").toString()));
}

TEST_F(RelayOnlyTest, ConnectsThroughCoturnAnnouncingOnlyRelayCandidates) {
    QString a;
    QString b;
    QElapsedTimer setUp;
    setUp.start();
    connectPair(&a, &b, configuration("relay"));
    // How long the relayed set-up took, from the first connection to both connected (bench/
    // holds the limit).
    std::printf("relayed set-up: %lld ms\n", static_cast<long long>(setUp.elapsed()));
    EXPECT_EQ(candidateFailures_, 0);
    for (const QString& id : {a, b}) {
        const QStringList types = candidateTypes(id);
        ASSERT_FALSE(types.isEmpty()) << id.toStdString();
        EXPECT_EQ(types.count("relay"), types.size()) << types.join(' ').toStdString();
    }

    const QString own = channels_.value(a);
    ASSERT_TRUE(tmtest::waitUntil([&] { return channelOpen(a, own); }, kConnectMs));
    ASSERT_TRUE(
        tmtest::waitUntil([&] { return !remoteChannel(b, "pc1-dc").isEmpty(); }, kConnectMs));
    const QString received = remoteChannel(b, "pc1-dc");
    ok(method::dataChannelSend,
       {{"peerConnectionId", a}, {"dataChannelId", own}, {"text", "through the relay"}});
    ASSERT_TRUE(tmtest::waitUntil([&] { return !eventsOf(b, event::dataChannelMessage).empty(); },
                                  kConnectMs));
    const Event message = eventsOf(b, event::dataChannelMessage).front();
    EXPECT_EQ(message.payload.value("dataChannelId").toString(), received);
    EXPECT_EQ(message.payload.value("text").toString(), "through the relay");
}

// The same servers without the policy: the host candidates are there, so it is the policy that
// keeps them back above (and coturn hands out relay candidates either way).
TEST_F(RelayOnlyTest, WithPolicyAllHostCandidatesAreAnnouncedToo) {
    const QString a = openConnection(configuration("all"));
    const QString b = openConnection(configuration("all"));
    negotiate(a, b);
    EXPECT_TRUE(tmtest::waitUntil(
        [&] {
            const QStringList types = candidateTypes(a);
            return types.contains("host") && types.contains("relay");
        },
        kConnectMs))
        << candidateTypes(a).join(' ').toStdString();
}

}  // namespace
