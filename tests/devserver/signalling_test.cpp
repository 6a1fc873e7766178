// The signalling server over the wire: WebSocket clients on "/ws" of the signalling port bind
// their device IDs, trade set-up messages through the server and see the test hooks act.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSslSocket>
#include <memory>

#include "tests/devserver/DevServerTestClient.h"
#include "tests/devserver/SignalTestClient.h"
#include "tests/support/qt_wait.h"

namespace devserver::test {
namespace {

// Drives a running server through real WebSocket clients and through its HTTP hooks, then compares
// what one client sent with what another received. Tests bind clients with device(), keep the text
// that send() returns and expect the same text at the peer. Order carries much of the proof: to
// show that a frame was not delivered, a test sends a later one and expects that to be the next to
// arrive. Binding frames are recorded too, so the messages hook lists one entry per bound device
// ahead of the test's own frames.
class Signalling : public DevServerTest {
protected:
    // A keepalive landing between two expected frames would be taken for the answer by tests that
    // compare the very next frame.
    void adjustOptions(DevServerOptions& options) override {
        options.keepaliveInterval = std::chrono::milliseconds(0);  // none unless a test wants it
    }

    // A client bound to deviceId.
    std::unique_ptr<SignalTestClient> device(const QString& deviceId) {
        auto client = std::make_unique<SignalTestClient>(trustingTestCa());
        // A fatal assertion cannot be used in a function that returns a value, so a failed binding
        // is recorded and the test goes on with the client as it is.
        EXPECT_TRUE(client->openAs(server->signalUrl(), deviceId))
            << "could not bind " << deviceId.toStdString() << ": "
            << client->socket().errorString().toStdString();
        return client;
    }

    // Asks the server anew on each call, so polling it sees a closure that the server notices
    // later than the client does.
    Json connections() { return hook("GET", QStringLiteral("/__test/signal/connections")); }

    // Waits until the server has recorded count frames.
    bool serverReceived(size_t count) {
        // The count includes the binding frames: two bound devices and two offers make 4.
        // Comparing with "at least" keeps the wait from missing its mark when several frames are
        // recorded between two polls.
        return tmtest::waitUntil(
            [&] { return hook("GET", QStringLiteral("/__test/signal/messages")).size() >= count; });
    }

    // The sender comes first, but the session ID starts with the receiver: offer("111", "222",
    // ...) gives "222-111". A from that differs from the ID the sending client is bound to makes a
    // forged frame.
    static Json offer(const char* from, const char* to, const char* sdp) {
        return Json{{"to", to},
                    {"from", from},
                    {"description", {{"sdp", sdp}, {"type", "offer"}}},
                    {"session_id", std::string(to) + "-" + from},
                    {"media", "video"}};
    }
};

TEST_F(Signalling, SetUpMessagesReachTheNamedDeviceUnchanged) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    const Json candidate = {{"sdpMLineIndex", 0}, {"sdpMid", "0"}, {"candidate", "candidate:1"}};

    // The comparison is on the whole frame text, not on parsed JSON, so a server that parsed and
    // rewrote the message with other spacing or key order would fail here.
    const QString auth = caller->send(QStringLiteral("auth"), Json{{"to", "222"},
                                                                   {"from", "111"},
                                                                   {"cryptConnPwd", "$2a$10$h"},
                                                                   {"session_id", "222-111"}});
    EXPECT_EQ(host->nextText(), auth);
    const QString sdpOffer = host->send(QStringLiteral("offer"), offer("222", "111", "v=0"));
    EXPECT_EQ(caller->nextText(), sdpOffer);
    // In this exchange the host makes the offer and the caller answers it, so the answer travels
    // in the same direction as the auth.
    const QString answer = caller->send(QStringLiteral("answer"),
                                        Json{{"to", "222"},
                                             {"from", "111"},
                                             {"description", {{"sdp", "v=0"}, {"type", "answer"}}},
                                             {"session_id", "222-111"}});
    EXPECT_EQ(host->nextText(), answer);
    const QString fromCaller = caller->send(
        QStringLiteral("candidate"),
        Json{{"to", "222"}, {"from", "111"}, {"candidate", candidate}, {"session_id", "222-111"}});
    // Both candidates are sent before either is read. They cross on separate connections, so the
    // order of the two checks below does not matter.
    const QString fromHost = host->send(
        QStringLiteral("candidate"),
        Json{{"to", "111"}, {"from", "222"}, {"candidate", candidate}, {"session_id", "222-111"}});
    EXPECT_EQ(host->nextText(), fromCaller);
    EXPECT_EQ(caller->nextText(), fromHost);
}

TEST_F(Signalling, AForgedSenderIsRefusedAndNotRelayed) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    // The caller is bound as 111 but claims to be 333; the target 222 is connected, so a missing
    // target cannot be the cause of the error.
    caller->send(QStringLiteral("offer"), offer("333", "222", "forged"));
    const Json error = caller->next();
    EXPECT_EQ(error["type"], "error");
    EXPECT_NE(error["data"]["reason"].get<std::string>().find("from"), std::string::npos);

    // The host's next frame is the honest offer sent after the forged one.
    caller->send(QStringLiteral("offer"), offer("111", "222", "honest"));
    // Both offers travel on the caller's one connection and arrive in order, so a relayed forgery
    // would be read here first, with "forged" as its sdp.
    EXPECT_EQ(host->next()["data"]["description"]["sdp"], "honest");

    const Json messages = hook("GET", QStringLiteral("/__test/signal/messages"));
    // Two bindings, the forged offer and the honest one make 4, at indexes 0 to 3. The assertion
    // is fatal because the indexes below need that size.
    ASSERT_EQ(messages.size(), 4u);
    // The record names the ID the connection is bound to, not the 333 that the frame claimed.
    EXPECT_EQ(messages[2]["from"], "111");
    EXPECT_EQ(messages[2]["result"], "refused");
    EXPECT_EQ(messages[3]["result"], "relayed");
    EXPECT_EQ(messages[3]["target"], "222");
}

TEST_F(Signalling, ATargetThatIsNotConnectedAnswersError) {
    auto caller = device(QStringLiteral("111"));
    caller->send(
        QStringLiteral("auth"),
        Json{{"to", "999"}, {"from", "111"}, {"cryptConnPwd", "x"}, {"session_id", "999-111"}});
    const Json error = caller->next();
    EXPECT_EQ(error["type"], "error");
    // The error's own type is "error"; the type inside data is that of the frame that could not be
    // delivered, which lets the sender match the two.
    EXPECT_EQ(error["data"]["type"], "auth");
    EXPECT_EQ(error["data"]["target"], "999");
    EXPECT_EQ(error["data"]["reason"], "target not connected");
}

TEST_F(Signalling, MalformedFramesAnswerErrorToTheSender) {
    auto caller = device(QStringLiteral("111"));
    // Three stages of failure: text that is no JSON, JSON that is not an object, and an object
    // with a known type whose data is a number.
    for (const char* text : {"not json", "[\"offer\"]", "{\"type\":\"offer\",\"data\":7}"}) {
        SCOPED_TRACE(text);
        caller->sendRaw(QString::fromUtf8(text));
        EXPECT_EQ(caller->next()["type"], "error");
    }
    // A binary frame is answered with an error as well. The same client is used throughout, so the
    // connection has to survive each earlier error.
    caller->socket().sendBinaryMessage("{}");
    EXPECT_EQ(caller->next()["type"], "error");
}

TEST_F(Signalling, AClosedConnectionSendsLeaveToItsSessionPeer) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    auto bystander = device(QStringLiteral("333"));
    // This message is what ties 111 and 222 together. Reading it at the host before the close
    // makes sure the server has handled it by then.
    caller->send(
        QStringLiteral("auth"),
        Json{{"to", "222"}, {"from", "111"}, {"cryptConnPwd", "x"}, {"session_id", "222-111"}});
    ASSERT_EQ(host->next()["type"], "auth");

    caller->close();
    const Json leave = host->next();
    EXPECT_EQ(leave["type"], "leave");
    // The data of a "leave" is the bare ID of the device that went, not an object.
    EXPECT_EQ(leave["data"], "111");
    // Three connections less the caller's leave 2.
    EXPECT_TRUE(tmtest::waitUntil([&] { return connections()["open"] == 2; }));

    // The bystander shared no session: its next frame is one sent to it later.
    const QString later = host->send(QStringLiteral("offer"), offer("222", "333", "later"));
    EXPECT_EQ(bystander->nextText(), later);
}

TEST_F(Signalling, ByeReachesTheOtherDeviceOfTheSession) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    // The frame has no "to", and no earlier message named this session, so the receiver has to
    // come from the session ID: "222-111" without the sender 222 leaves 111.
    const QString bye =
        host->send(QStringLiteral("bye"), Json{{"session_id", "222-111"}, {"from", "222"}});
    EXPECT_EQ(caller->nextText(), bye);
}

TEST_F(Signalling, ANewerConnectionOfADeviceClosesTheOlderOne) {
    auto host = device(QStringLiteral("222"));
    auto first = device(QStringLiteral("111"));
    first->send(
        QStringLiteral("auth"),
        Json{{"to", "222"}, {"from", "111"}, {"cryptConnPwd", "x"}, {"session_id", "222-111"}});
    ASSERT_EQ(host->next()["type"], "auth");

    auto second = device(QStringLiteral("111"));
    EXPECT_TRUE(first->waitClosed());
    // The host and the newer connection of 111 remain. The count is polled because the older one
    // may still be listed for a moment.
    EXPECT_TRUE(tmtest::waitUntil([&] { return connections()["open"] == 2; }));
    const Json open = connections();
    EXPECT_EQ(open["bound"].size(), 2u);
    EXPECT_TRUE(open["bound"].contains("111"));

    // Frames for 111 reach the newer connection, and the host heard no "leave".
    const QString sdpOffer = host->send(QStringLiteral("offer"), offer("222", "111", "v=0"));
    EXPECT_EQ(second->nextText(), sdpOffer);
    const QString answer =
        second->send(QStringLiteral("bye"), Json{{"session_id", "222-111"}, {"from", "111"}});
    // A "leave" caused by the replaced connection would be waiting ahead of this frame and would
    // be read instead of it.
    EXPECT_EQ(host->nextText(), answer);
}

TEST_F(Signalling, MessagesHookListsEveryFrameWithItsSenderUntilCleared) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    const QString sent = caller->send(QStringLiteral("offer"), offer("111", "222", "v=0"));
    // Waiting for the relayed frame keeps the listing from being requested before the server has
    // handled the offer.
    ASSERT_TRUE(host->nextText());

    Json messages = hook("GET", QStringLiteral("/__test/signal/messages"));
    // The host binds first, so the entries are the binding of 222, the binding of 111 and the
    // offer.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0]["type"], "new");
    EXPECT_EQ(messages[0]["from"], "222");
    EXPECT_EQ(messages[0]["result"], "bound");
    EXPECT_EQ(messages[1]["from"], "111");
    // An entry holds both the frame's exact text and its parsed data.
    EXPECT_EQ(messages[2]["text"], sent.toStdString());
    EXPECT_EQ(messages[2]["data"]["description"]["sdp"], "v=0");
    EXPECT_LT(messages[1]["seq"].get<int>(), messages[2]["seq"].get<int>());

    hook("DELETE", QStringLiteral("/__test/signal/messages"));
    EXPECT_TRUE(hook("GET", QStringLiteral("/__test/signal/messages")).empty());
}

TEST_F(Signalling, SilenceStopsRelayingUntilLifted) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    EXPECT_EQ(hook("POST", QStringLiteral("/__test/signal/silence"), Json{{"on", true}})["silent"],
              true);
    caller->send(QStringLiteral("offer"), offer("111", "222", "during silence"));
    caller->send(QStringLiteral("offer"), offer("111", "999", "no error either"));
    // Hook requests and frames travel on different connections, so their order is not given.
    // Without this wait the silence could be lifted before the offers arrive, and they would be
    // relayed. Two bindings and two offers make 4.
    ASSERT_TRUE(serverReceived(4));

    hook("POST", QStringLiteral("/__test/signal/silence"), Json{{"on", false}});
    caller->send(QStringLiteral("offer"), offer("111", "222", "after silence"));
    EXPECT_EQ(host->next()["data"]["description"]["sdp"], "after silence");
    // The refused frame sent during the silence got no error.
    caller->send(QStringLiteral("offer"), offer("111", "999", "answered"));
    EXPECT_EQ(caller->next()["data"]["target"], "999");
}

TEST_F(Signalling, ResetForgetsTheFramesAndLiftsTheSilenceButKeepsConnections) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    hook("POST", QStringLiteral("/__test/signal/silence"), Json{{"on", true}});
    hook("POST", QStringLiteral("/__test/reset"));
    EXPECT_TRUE(hook("GET", QStringLiteral("/__test/signal/messages")).empty());
    // Neither client binds again after the reset, so delivery here shows that the connections and
    // their IDs were kept.
    const QString sdpOffer = caller->send(QStringLiteral("offer"), offer("111", "222", "v=0"));
    EXPECT_EQ(host->nextText(), sdpOffer);
}

TEST_F(Signalling, DropClosesEveryConnection) {
    auto host = device(QStringLiteral("222"));
    auto caller = device(QStringLiteral("111"));
    EXPECT_EQ(hook("POST", QStringLiteral("/__test/signal/drop"))["dropped"], 2);
    EXPECT_TRUE(host->waitClosed());
    EXPECT_TRUE(caller->waitClosed());
    EXPECT_TRUE(tmtest::waitUntil([&] { return connections()["open"] == 0; }));
    EXPECT_TRUE(connections()["bound"].empty());
}

TEST_F(Signalling, InjectDeliversARawFrameToABoundDevice) {
    auto host = device(QStringLiteral("222"));
    // The text is deliberately not valid JSON: it has to reach the device as given, without being
    // parsed.
    const Json sent = hook("POST", QStringLiteral("/__test/signal/inject"),
                           Json{{"to", "222"}, {"text", "raw {not json"}});
    EXPECT_EQ(sent["sent"], true);
    EXPECT_EQ(host->nextText(), QStringLiteral("raw {not json"));

    // send() is used in place of hook() because the check needs the HTTP status.
    const Answer absent = send("POST", QStringLiteral("/__test/signal/inject"),
                               R"({"to":"999","text":"x"})", "application/json");
    EXPECT_EQ(absent.status, 404);
}

TEST_F(Signalling, ConnectionsHookCountsOpenAndBoundConnections) {
    auto host = device(QStringLiteral("222"));
    SignalTestClient unbound(trustingTestCa());
    ASSERT_TRUE(unbound.open(server->signalUrl()));
    EXPECT_TRUE(tmtest::waitUntil([&] { return connections()["open"] == 2; }));
    const Json open = connections();
    // "unbound" is a plain number, while "bound" is an object keyed by device ID.
    EXPECT_EQ(open["unbound"], 1);
    EXPECT_EQ(open["bound"].size(), 1u);
    // The client's port is chosen by the system, so just the address and the colon can be
    // compared.
    EXPECT_TRUE(open["bound"]["222"]["peer"].get<std::string>().starts_with("127.0.0.1:"));
}

class SignallingWithKeepalive : public Signalling {
protected:
    void adjustOptions(DevServerOptions& options) override {
        // Short enough to keep the test quick. Tests that compare the very next frame belong in
        // the base fixture, since keepalives would come in between here.
        options.keepaliveInterval = std::chrono::milliseconds(50);
    }
};

TEST_F(SignallingWithKeepalive, KeepaliveReachesBoundDevices) {
    auto host = device(QStringLiteral("222"));
    const auto keepalive = host->waitForType(QStringLiteral("keepalive"));
    ASSERT_TRUE(keepalive.has_value());
    EXPECT_TRUE((*keepalive)["data"].is_object());
    EXPECT_FALSE((*keepalive)["ts"].get<std::string>().empty());
}

TEST_F(Signalling, AClientThatDoesNotTrustTheTestCaIsRefused) {
    SignalTestClient untrusting(QSslConfiguration::defaultConfiguration());
    EXPECT_FALSE(untrusting.open(server->signalUrl()));
    // Shows that the certificate check ended the attempt, not a server that could not be reached.
    EXPECT_TRUE(untrusting.sawSslErrors());
    EXPECT_EQ(connections()["open"], 0);
}

// The app upgrades by hand with an 8-byte key (12 Base64 characters); the server accepts it.
TEST_F(Signalling, AHandMadeUpgradeWithAShortKeyIsAccepted) {
    struct Case {
        const char* path;
        bool upgraded;
    };
    // The two requests differ in nothing but the path, so the 404 is due to the path and not to
    // the short key.
    for (const Case& c : {Case{"/ws", true}, Case{"/other", false}}) {
        SCOPED_TRACE(c.path);
        // The request is written by hand on a TLS socket because a WebSocket library makes its own
        // key, of 16 bytes as the standard asks.
        QSslSocket socket;
        socket.setSslConfiguration(trustingTestCa());
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server->signalPort());
        ASSERT_TRUE(tmtest::waitUntil([&] { return socket.isEncrypted(); }, 20000));
        const QByteArray key = QByteArray("\x01\x02\x03\x04\xfe\x05\x06\x07", 8).toBase64();
        // Base64 turns each started group of 3 bytes into 4 characters: 8 bytes make 3 groups, so
        // 12 characters, the last one padding.
        ASSERT_EQ(key.size(), 12);
        socket.write("GET " + QByteArray(c.path) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                     "Sec-WebSocket-Key: " +
                     key + "\r\n\r\n");
        QByteArray head;
        tmtest::waitUntil(
            [&] {
                // The reply may come in pieces, so they are gathered until the blank line that
                // ends the headers. On a timeout the checks below fail and print what did arrive.
                head += socket.readAll();
                return head.contains("\r\n\r\n");
            },
            20000);
        // RFC 6455 hashes the key as sent, in its Base64 form, joined with this fixed GUID; the
        // decoded bytes would give another value.
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                     QCryptographicHash::Sha1)
                .toBase64();
        if (c.upgraded) {
            EXPECT_TRUE(head.startsWith("HTTP/1.1 101")) << head.data();
            // Header names are case-insensitive, so both sides are lowered before the search.
            EXPECT_TRUE(head.toLower().contains("sec-websocket-accept: " + accept.toLower()))
                << head.data();
        } else {
            EXPECT_TRUE(head.startsWith("HTTP/1.1 404")) << head.data();
        }
    }
}

}  // namespace
}  // namespace devserver::test
