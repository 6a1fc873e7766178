// The signalling client against the real signalling and TURN-credential server in-process, on a
// clock the test moves: the watchdog is ticked by hand.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "app/core/crypto/AppCrypto.h"
#include "app/core/settings/AppSettings.h"
#include "app/core/state/AppController.h"
#include "app/session/signalling/SignallingClient.h"
#include "plugins/rsa/rsa_ops.h"
#include "tests/session/controller/session_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using State = app::SignallingClient::SignalingState;
using tmtest::waitUntil;

// Serves as both the connection id and the device id, and it is the key under which the server
// lists a bound device.
constexpr const char* kDeviceId = "318204557";

// Time moves here only when a test adds to `now`: the client reads its clock through a lambda over
// that field, and kNoAutomaticTicks leaves the ticking to the test. A time limit is therefore
// checked by moving `now` and calling tick(), without real waiting.
class SignallingClientTest : public tmtest::SessionFixture {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, because makeClient dereferences its
        // appController and client.
        SessionFixture::SetUp();
        signalling = makeClient();
    }

    // Without arguments the client talks to the fixture's server and signs with the fixture's
    // crypto. A port points it at another server, and a signer replaces the crypto that signs its
    // messages.
    std::unique_ptr<app::SignallingClient> makeClient(std::optional<quint16> port = {},
                                                      app::AppCrypto* signer = nullptr) {
        return std::make_unique<app::SignallingClient>(app::SignallingClient::Dependencies{
            *appController, signer ? *signer : crypto, *client, signallingEndpoints(port),
            [this] { return now; }, kNoAutomaticTicks});
    }

    // Registers this device and starts signalling as the session does.
    void startWith(const std::string& connId) {
        appController->setThisDevice(device(connId));
        signalling->start(QString::fromStdString(connId));
    }

    int openConnections() { return server->signalling().openConnections(); }

    // Opened and announced: the server has bound the device and recorded `count` "new" frames.
    bool announced(std::size_t count) {
        // All three conditions are needed, since the client is open before the server has recorded
        // its frame. The count must match exactly and covers everything the current server has
        // recorded, so it grows with each reconnect: 1 after the first opening, 2 after the next.
        // A surplus "new" makes the wait fail.
        return signalling->state() == State::ConnectionOpen &&
               framesOfType("new").size() == count &&
               server->signalling().connectionsJson()["bound"].contains(kDeviceId);
    }

    // One watchdog tick that also records the most connections the server ever held.
    void tick() {
        signalling->watchdogTick();
        noteConnections();
    }
    // The maximum is a sample, taken at each tick and at each poll of waitNoting. Connections that
    // come and go during a plain waitUntil are not counted, so tests that check maxOpen wait
    // through waitNoting.
    void noteConnections() { maxOpen = std::max(maxOpen, openConnections()); }
    bool waitNoting(const std::function<bool()>& done) {
        return waitUntil([&] {
            noteConnections();
            return done();
        });
    }

    int maxOpen = 0;
    std::unique_ptr<app::SignallingClient> signalling;
};

TEST_F(SignallingClientTest, AnnouncesItselfWithASignedNewAndGoesOnline) {
    startWith(kDeviceId);
    EXPECT_TRUE(signalling->watchdogRunning());
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    EXPECT_EQ(signalling->deviceId(), kDeviceId);
    EXPECT_EQ(openConnections(), 1);

    const Json frame = framesOfType("new").front();
    EXPECT_EQ(frame["from"], kDeviceId);
    EXPECT_EQ(frame["data"],
              (Json{{"name", kDeviceId}, {"id", kDeviceId}, {"user_agent", "test"}}));
    // "text" holds the frame as the client sent it. Json keeps the order of keys, so dumping the
    // parsed "data" gives back the very bytes that were signed.
    const Json sent = Json::parse(frame["text"].get<std::string>());
    const std::string ts = sent["ts"].get<std::string>();
    EXPECT_EQ(ts, std::to_string(now));
    // The signature covers the data's compact text exactly as sent, then ts.
    const std::string publicKey = crypto.keyPair()->publicKey.toStdString();
    EXPECT_TRUE(
        rsaops::verifyPss(sent["data"].dump() + ts, sent["sign"].get<std::string>(), publicKey));
    // The counter-check: the same data with another timestamp must not verify, which shows that ts
    // is part of what is signed.
    EXPECT_FALSE(
        rsaops::verifyPss(sent["data"].dump() + "0", sent["sign"].get<std::string>(), publicKey));

    // Going online is a separate HTTP request that may finish after the "new" frame is recorded,
    // so it needs its own wait.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/base/updateDeviceByApp") == 1; }));
    const auto& all = requests();
    const Json put = *std::find_if(all.begin(), all.end(), [](const Json& r) {
        return r["path"] == "/api/base/updateDeviceByApp";
    });
    EXPECT_EQ(put["method"], "PUT");
    const Json body = Json::parse(put["body"].get<std::string>());
    EXPECT_EQ(body["status"], 1);
    EXPECT_EQ(body["connId"], kDeviceId);
    // The local copy of the device has to follow what was reported to the server.
    EXPECT_EQ(appController->thisDevice().status, 1);
}

TEST_F(SignallingClientTest, FailedSignatureSendsNothing) {
    // This signer is never given a key pair, so every signature it is asked for fails. The
    // fixture's own client is not started in this test, so any frame the server recorded could
    // only come from the client built here.
    app::AppCrypto noKey(&messenger);
    auto unsignedClient = makeClient({}, &noKey);
    app::SignallingClient& unsigned_ = *unsignedClient;
    appController->setThisDevice(device(kDeviceId));
    unsigned_.start(kDeviceId);
    ASSERT_TRUE(waitUntil([&] { return unsigned_.state() == State::ConnectionOpen; }));
    // The connection is open at this point, so the false result comes from the signature and not
    // from a missing socket.
    EXPECT_FALSE(tmtest::await(unsigned_.sendSignedSignal("new", Json{{"id", kDeviceId}})));
    // Online is still reported; a frame sent after the failed signature would be recorded first.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/base/updateDeviceByApp") == 1; }));
    EXPECT_TRUE(server->signalling().receivedMessages().empty());
}

TEST_F(SignallingClientTest, StartTwiceKeepsOneConnectionAndOneTimer) {
    startWith(kDeviceId);
    // This start falls while the first connect is still under way, the one further down when the
    // connection is already open. Neither may disturb what is there.
    signalling->start(kDeviceId);
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    const app::SignallingSocket* socket = signalling->socket();
    signalling->start(kDeviceId);
    // A second start would reconnect the socket: a connect would be under way again.
    EXPECT_FALSE(signalling->connectPending());
    EXPECT_EQ(signalling->socket(), socket);
    EXPECT_TRUE(signalling->watchdogRunning());
    EXPECT_EQ(openConnections(), 1);
    EXPECT_EQ(maxOpen, 1);
}

TEST_F(SignallingClientTest, TickWhileConnectingDoesNothing) {
    startWith(kDeviceId);
    // The ticks below only prove something if they meet an unfinished connect. The clock moves by
    // 5000 ms, which is within the time a connect is allowed to take.
    ASSERT_TRUE(signalling->connectPending());
    const app::SignallingSocket* socket = signalling->socket();
    now += 5000;
    tick();
    tick();
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    EXPECT_EQ(signalling->socket(), socket);
    EXPECT_EQ(maxOpen, 1);
}

TEST_F(SignallingClientTest, HandshakeThatTakesLongIsNotRestartedByEachTick) {
    // A server that accepts connections and never answers: every connect stays under way.
    QTcpServer stalling;
    ASSERT_TRUE(stalling.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> accepted;
    QObject::connect(&stalling, &QTcpServer::newConnection,
                     [&] { accepted.append(stalling.nextPendingConnection()); });
    // Replaces the client from SetUp with one that talks to the stalling server, so
    // `openConnections()` stays at 0 and the accepted sockets are counted instead.
    signalling = makeClient(stalling.serverPort());
    startWith(kDeviceId);
    // The WebSocket connect and the TURN request (which stays pending too).
    ASSERT_TRUE(waitUntil([&] { return accepted.size() == 2; }));
    // Six ticks of 3000 ms bring the connect to an age of 18000 ms, still within its limit. The
    // seventh, below, brings it to 21000 ms and past it.
    for (int i = 0; i < 6; ++i) {
        now += 3000;
        tick();
    }
    EXPECT_TRUE(signalling->connectPending());
    // A connect that hangs past the limit is replaced; restarted ticks would have come first.
    now += 3000;
    tick();
    ASSERT_TRUE(waitUntil([&] { return accepted.size() >= 3; }));
    // The three are the first WebSocket connect, the TURN request and the one replacement connect.
    // A connect restarted by every tick, or a second TURN request, would make it more.
    EXPECT_EQ(accepted.size(), 3);
    EXPECT_TRUE(signalling->turnRequestPending());
    EXPECT_EQ(signalling->state(), State::ConnectionClosed);
}

// Without an id there is nobody to announce, so neither start nor a later tick may create a socket
// or ask for TURN credentials. The 30000 ms are longer than both the silence limit and the time a
// connect may take.
TEST_F(SignallingClientTest, EmptyDeviceIdNeverConnects) {
    startWith("");
    now += 30000;
    tick();
    tick();
    EXPECT_EQ(signalling->socket(), nullptr);
    EXPECT_FALSE(signalling->turnRequestPending());
    EXPECT_EQ(signalling->state(), State::ConnectionClosed);
    EXPECT_EQ(openConnections(), 0);
    EXPECT_EQ(requestsTo("/api/turn"), 0);
}

TEST_F(SignallingClientTest, KeepaliveKeepsTheConnectionOpenAndSilenceClosesIt) {
    std::vector<QString> handled;
    QObject::connect(signalling.get(), &app::SignallingClient::messageReceived,
                     [&](const app::ReceivedMessage& m) { handled.push_back(m.type); });
    startWith(kDeviceId);
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    // Eight rounds of 6000 ms add up to 48000 ms, more than twice the silence limit of 20000 ms.
    // The connection survives only because each keepalive renews lastMessageAt.
    for (int i = 0; i < 8; ++i) {
        now += 6000;
        ASSERT_TRUE(server->signalling().inject(kDeviceId, R"({"type":"keepalive","data":{}})"));
        // The tick must come after the client has handled the keepalive, or it would judge the
        // silence by the previous message.
        ASSERT_TRUE(waitUntil([&] { return signalling->lastMessageAt() == now; })) << i;
        tick();
        EXPECT_EQ(signalling->state(), State::ConnectionOpen) << i;
    }
    EXPECT_TRUE(std::count(handled.begin(), handled.end(), "keepalive") >= 8);

    // Frames that are no message do not count as a sign of life.
    const qint64 lastMessage = signalling->lastMessageAt();
    now += 1000;
    ASSERT_TRUE(server->signalling().inject(kDeviceId, "not json"));
    ASSERT_TRUE(server->signalling().inject(kDeviceId, R"({"type":"keepalive","data":{}})"));
    ASSERT_TRUE(waitUntil([&] { return signalling->lastMessageAt() == now; }));
    const std::size_t handledBefore = handled.size();
    server->signalling().setSilent(true);
    // Exactly 20000 ms after the last keepalive, which came at lastMessage + 1000. The limit
    // itself is still allowed, and one millisecond more closes the connection.
    now = lastMessage + 1000 + 20000;
    tick();
    EXPECT_EQ(signalling->state(), State::ConnectionOpen);
    now += 1;
    tick();
    EXPECT_EQ(signalling->state(), State::ConnectionClosed);
    EXPECT_EQ(handled.size(), handledBefore);
}

TEST_F(SignallingClientTest, SilentServerIsReplacedByOneNewConnection) {
    startWith(kDeviceId);
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    server->signalling().setSilent(true);
    // One millisecond past the limit. Giving up and reconnecting take two ticks: the first closes
    // the connection, the second opens a new one.
    now += 20001;
    tick();
    ASSERT_EQ(signalling->state(), State::ConnectionClosed);
    tick();  // reconnects
    ASSERT_TRUE(waitNoting([&] { return announced(2); }));
    ASSERT_TRUE(waitNoting([&] { return openConnections() == 1; }));
    // The new connection has its own silence clock: the open itself starts it.
    EXPECT_EQ(signalling->lastMessageAt(), now);
    // With the old connection's clock this tick would see 20001 + 19000 = 39001 ms of silence and
    // close at once. Counted from the new opening it is 19000 ms, and the next step makes it 20001
    // ms.
    now += 19000;
    tick();
    EXPECT_EQ(signalling->state(), State::ConnectionOpen);
    now += 1001;
    tick();
    EXPECT_EQ(signalling->state(), State::ConnectionClosed);
    tick();
    ASSERT_TRUE(waitNoting([&] { return announced(3); }));
    ASSERT_TRUE(waitNoting([&] { return openConnections() == 1; }));
    EXPECT_EQ(maxOpen, 1);
}

TEST_F(SignallingClientTest, DroppedConnectionIsReconnectedByTheNextTick) {
    startWith(kDeviceId);
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    server->signalling().dropAll();
    ASSERT_TRUE(waitNoting([&] { return signalling->state() == State::ConnectionClosed; }));
    EXPECT_EQ(openConnections(), 0);
    // The clock has not moved since the drop: a closed connection is reopened by the next tick,
    // without waiting for the silence limit.
    tick();
    ASSERT_TRUE(waitNoting([&] { return announced(2); }));
    EXPECT_EQ(openConnections(), 1);
    EXPECT_EQ(maxOpen, 1);
    EXPECT_EQ(framesOfType("new").back()["from"], kDeviceId);
}

// The session and the pages learn of the connection only through these signals: each change is
// reported once, and a silent connection that is given up counts as a change too.
TEST_F(SignallingClientTest, ReportsEachOpenCloseAndStateChangeOnce) {
    // The spies are attached before the start so that the first opening is counted too. The
    // changes then run: 1 opened, 2 dropped, 3 reopened, 4 given up as silent.
    QSignalSpy opened(signalling.get(), &app::SignallingClient::opened);
    QSignalSpy closed(signalling.get(), &app::SignallingClient::closed);
    QSignalSpy changed(signalling.get(), &app::SignallingClient::stateChanged);
    startWith(kDeviceId);
    ASSERT_TRUE(waitUntil([&] { return announced(1); }));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(signalling->property("open").toBool());

    server->signalling().dropAll();
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(signalling->property("open").toBool());

    tick();
    ASSERT_TRUE(waitUntil([&] { return announced(2); }));
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(changed.count(), 3);
    server->signalling().setSilent(true);
    now += app::SignallingClient::kSilenceLimitMs + 1;
    tick();
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(signalling->isOpen());
    // This tick starts a new connect, but a connect under way still counts as closed. No change is
    // reported until it opens, so the count stays at 4.
    tick();
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(SignallingClientTest, RestartedServerIsReconnectedTo) {
    startWith(kDeviceId);
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    devserver::DevServerOptions options;
    // The ports have to be read before the server is destroyed. The new server must take the same
    // ones, because the client keeps the endpoints it was built with.
    options.port = server->port();
    options.signalPort = server->signalPort();
    options.log = [](const QString&) {};
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return signalling->state() == State::ConnectionClosed; }));
    // While the server is down every tick's connect fails and leaves nothing behind.
    for (int i = 0; i < 3; ++i) {
        now += 3000;
        // Calls the client directly and not through tick(), which would ask the server for its
        // connections, and `server` is null here.
        signalling->watchdogTick();
        ASSERT_TRUE(waitUntil([&] { return !signalling->connectPending(); })) << i;
        EXPECT_EQ(signalling->state(), State::ConnectionClosed);
    }
    server = std::make_unique<devserver::DevServer>(options);
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    now += 3000;
    tick();
    // The new server starts with empty records, so the client's second announcement is the first
    // one it sees.
    ASSERT_TRUE(waitNoting([&] { return announced(1); }));
    EXPECT_EQ(openConnections(), 1);
    EXPECT_EQ(maxOpen, 1);
}

TEST_F(SignallingClientTest, TurnAnswerIsCachedAndBuildsTheIceConfig) {
    // Before any answer has arrived the config is already well formed, with an empty list of
    // servers.
    EXPECT_EQ(signalling->iceConfig(), (Json{{"iceServers", Json::array()}}));
    startWith(kDeviceId);
    ASSERT_TRUE(waitUntil([&] { return signalling->turnAnswer().has_value(); }));
    const Json& answer = *signalling->turnAnswer();
    // Only the first of the answer's uris is used, and its "password" becomes the "credential" of
    // the ICE server.
    EXPECT_EQ(signalling->iceConfig(),
              (Json{{"iceServers", Json::array({Json{{"urls", answer["uris"][0]},
                                                     {"username", answer["username"]},
                                                     {"credential", answer["password"]}}})}}));
    ASSERT_EQ(requestsTo("/api/turn"), 1);
    const Json turn = *std::find_if(requests().begin(), requests().end(),
                                    [](const Json& r) { return r["path"] == "/api/turn"; });
    EXPECT_EQ(turn["query"]["service"], "turn");
    EXPECT_EQ(turn["query"]["username"], "telmora-remote");
    ASSERT_TRUE(waitUntil([&] { return announced(1); }));
    // The first tick gives up the silent connection and the second opens a new one. The TURN
    // answer outlives that change, so still only one request was made.
    now += 30000;
    tick();
    tick();
    ASSERT_TRUE(waitUntil([&] { return announced(2); }));
    EXPECT_EQ(requestsTo("/api/turn"), 1);
}

// The credentials expire (the devserver's last 24 h): an always-on device fetches new ones
// halfway through their lifetime, whatever happens to its signalling meanwhile.
TEST_F(SignallingClientTest, TurnCredentialsAreRenewedHalfwayThroughTheirLifetime) {
    startWith(kDeviceId);
    ASSERT_TRUE(waitUntil([&] { return signalling->turnAnswer().has_value() && announced(1); }));
    // The answer gives its lifetime in seconds, while the test clock counts milliseconds.
    const qint64 ttlMs = (*signalling->turnAnswer())["ttl"].get<qint64>() * 1000;
    ASSERT_GT(ttlMs, 0);
    // Stops 3000 ms short of the halfway point. For 86400 s the renewal is due after 43,200,000
    // ms, and this tick comes at 43,197,000 ms.
    now += ttlMs / 2 - 3000;
    tick();
    // Gives a request that was started too early the chance to show up before the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(signalling->turnRequestPending());
    EXPECT_EQ(requestsTo("/api/turn"), 1);
    for (int round = 2; round <= 3; ++round) {
        // These 3000 ms reach the halfway point exactly, which is enough for a renewal. `round`
        // equals the total number of requests so far, as the first answer was number 1.
        now += 3000;
        tick();
        ASSERT_TRUE(waitUntil([&] {
            return requestsTo("/api/turn") == round && !signalling->turnRequestPending();
        })) << round;
        // The next renewal is half the new answer's lifetime away.
        now += ttlMs / 2 - 3000;
        tick();
        QCoreApplication::processEvents();
        EXPECT_FALSE(signalling->turnRequestPending());
        EXPECT_EQ(requestsTo("/api/turn"), round);
    }
    EXPECT_EQ(signalling->iceConfig()["iceServers"][0]["username"],
              (*signalling->turnAnswer())["username"]);
}

TEST_F(SignallingClientTest, FailedTurnAnswerIsNotCachedAndAskedForAgain) {
    // code500 answers a JSON object without "uris": it names no server.
    for (const char* fault : {"http500", "notJson", "jsonArray", "code500", "drop"}) {
        SCOPED_TRACE(fault);
        // A new client for every fault, so that the answer cached in the previous round cannot
        // hide a failure. The server's requests are cleared after it, so each round counts from
        // zero.
        signalling = makeClient();
        server->state().requests.clear();
        setFault(QStringLiteral("/turn"), QString::fromLatin1(fault));
        startWith(kDeviceId);
        ASSERT_TRUE(waitUntil(
            [&] { return requestsTo("/api/turn") >= 1 && !signalling->turnRequestPending(); }));
        // The network layer may repeat a GET whose connection was dropped.
        const int asked = requestsTo("/api/turn");
        EXPECT_FALSE(signalling->turnAnswer().has_value());
        EXPECT_EQ(signalling->iceConfig(), (Json{{"iceServers", Json::array()}}));

        server->state().faults.clearAll();
        // The clock has not moved: a failed request is repeated by the very next tick, and one
        // successful request is enough.
        tick();
        ASSERT_TRUE(waitUntil([&] { return signalling->turnAnswer().has_value(); }));
        EXPECT_EQ(requestsTo("/api/turn"), asked + 1);
        EXPECT_EQ(signalling->iceConfig()["iceServers"].size(), 1u);
    }
}

// Both URLs share one host and port and differ only in scheme, path and query. The certificate
// from trustedCaFile has to end up among the CAs of the TLS configuration, and the check that the
// file yields one guards the call to first().
TEST(SignallingEndpointsTest, BuiltFromTheSettings) {
    app::AppSettings settings;
    settings.signalHost = QStringLiteral("signal.example.com");
    settings.signalPort = 8086;
    settings.trustedCaFile = QStringLiteral(TM_DEV_KEYS_DIR "/ca.pem");
    const auto endpoints = app::SignallingEndpoints::fromSettings(settings);
    EXPECT_EQ(endpoints.webSocketUrl.toString(), "wss://signal.example.com:8086/ws");
    EXPECT_EQ(endpoints.turnUrl.toString(),
              "https://signal.example.com:8086/api/turn?service=turn&username=telmora-remote");
    const auto ca = QSslCertificate::fromPath(settings.trustedCaFile);
    ASSERT_FALSE(ca.isEmpty());
    EXPECT_TRUE(endpoints.tls.caCertificates().contains(ca.first()));
}

}  // namespace
