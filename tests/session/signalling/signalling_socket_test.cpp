/*
 * Runs SignallingSocket against a real TLS WebSocket server on localhost and checks what reaches
 * each side. The fixture's server collects every accepted connection and the text it receives,
 * while attach() routes the socket's callbacks into counters and lists. The tests then wait on
 * these records, because all traffic passes through the Qt event loop. Covered are sending and
 * receiving, reconnecting, closing with text still queued, and connects that fail.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

#include "app/session/signalling/SignallingSocket.h"
#include "tests/support/qt_wait.h"

namespace {

using tmtest::waitUntil;

// The test CA signs the local servers' certificate. Leaving it out gives a configuration under
// which the handshake with the fixture's server fails.
QSslConfiguration trusting(bool trustTestCa) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (trustTestCa) {
        tls.addCaCertificates(QSslCertificate::fromPath(TM_DEV_KEYS_DIR "/ca.pem"));
    }
    return tls;
}

// A TLS WebSocket server with the local servers' certificate that echoes and records.
class SignallingSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // With a missing or unreadable file value(0) yields a null certificate, where first() on
        // an empty list would be undefined. The failure then shows up in the tests' handshakes.
        tls.setLocalCertificate(QSslCertificate::fromPath(TM_DEV_KEYS_DIR "/server.pem").value(0));
        QFile key(TM_DEV_KEYS_DIR "/server.key");
        ASSERT_TRUE(key.open(QIODevice::ReadOnly));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        server.setSslConfiguration(tls);
        // No port is given, so the system picks a free one, and url() is only meaningful after
        // this call.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            QWebSocket* peer = server.nextPendingConnection();
            peers.append(peer);
            QObject::connect(peer, &QWebSocket::textMessageReceived,
                             [this](const QString& text) { received << text; });
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("wss://localhost:%1/ws").arg(server.serverPort()));
    }
    // Ended connections stay in `peers`, so its size tells how many were ever accepted, and this
    // tells how many are still connected.
    int openPeers() const {
        return int(std::count_if(peers.begin(), peers.end(), [](QWebSocket* p) {
            return p->state() == QAbstractSocket::ConnectedState;
        }));
    }
    // The callbacks write into the fixture. They have to be set before connect(), or an early
    // event would go unrecorded.
    void attach(app::SignallingSocket& socket) {
        socket.onOpen = [this] { ++opens; };
        socket.onMessage = [this](const QByteArray& text) { messages << QString::fromUtf8(text); };
        socket.onClose = [this](int code, const QString& reason) {
            closes << qMakePair(code, reason);
        };
    }

    QWebSocketServer server{QStringLiteral("test"), QWebSocketServer::SecureMode};
    QList<QWebSocket*> peers;
    QStringList received;
    int opens = 0;
    QStringList messages;
    QList<QPair<int, QString>> closes;
};

TEST_F(SignallingSocketTest, OpensSendsAndReceives) {
    app::SignallingSocket socket(url(), trusting(true));
    attach(socket);
    // Text sent before the connection is open is dropped, not queued: the server later receives
    // exactly one message, the one sent after opening.
    socket.send("dropped: not connected yet");
    socket.connect();
    ASSERT_TRUE(waitUntil([&] { return opens == 1 && !peers.isEmpty(); }));
    socket.send(R"({"type":"new"})");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), R"({"type":"new"})");
    peers.first()->sendTextMessage(R"({"type":"keepalive"})");
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages.first(), R"({"type":"keepalive"})");

    peers.first()->close(QWebSocketProtocol::CloseCodeGoingAway, "bye");
    ASSERT_TRUE(waitUntil([&] { return closes.size() == 1; }));
    EXPECT_EQ(closes.first().first, int(QWebSocketProtocol::CloseCodeGoingAway));
    EXPECT_FALSE(socket.isOpen());
}

TEST_F(SignallingSocketTest, ReconnectKeepsOneConnectionAndSilencesTheOldOne) {
    app::SignallingSocket socket(url(), trusting(true));
    attach(socket);
    socket.connect();
    ASSERT_TRUE(waitUntil([&] { return opens == 1; }));
    socket.connect();
    ASSERT_TRUE(waitUntil([&] { return opens == 2 && peers.size() == 2; }));
    // The server learns of the old connection's end a little later than the client, so this needs
    // its own wait.
    ASSERT_TRUE(waitUntil([&] { return openPeers() == 1; }));
    // The replaced connection's end is not reported.
    EXPECT_TRUE(closes.isEmpty());
    peers.first()->sendTextMessage("from the old connection");
    peers.last()->sendTextMessage("from the new connection");
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    // The condition never holds, so this simply runs the event loop for 100 ms and lets a late
    // message from the old connection arrive before the list is compared.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(messages, QStringList{"from the new connection"});
}

TEST_F(SignallingSocketTest, CloseDeliversEverythingSentBeforeItAndEndsNormally) {
    app::SignallingSocket socket(url(), trusting(true));
    attach(socket);
    socket.connect();
    ASSERT_TRUE(waitUntil([&] { return opens == 1 && !peers.isEmpty(); }));
    // Sent and closed at once, as a quitting program does with its last "bye".
    const QString last = QStringLiteral("last words ") + QString(64 * 1024, QLatin1Char('x'));
    socket.send("first");
    socket.send(last.toUtf8());
    // close() has to let the queued text go out ahead of the close frame. Both messages, including
    // the one of more than 64 KiB, must arrive whole, and both ends must see a normal closure.
    tmtest::await(socket.close(std::chrono::milliseconds(5000)));

    EXPECT_FALSE(socket.isOpen());
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.last(), last);
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes.first().first, int(QWebSocketProtocol::CloseCodeNormal));
    EXPECT_EQ(peers.first()->closeCode(), QWebSocketProtocol::CloseCodeNormal);
}

TEST_F(SignallingSocketTest, UntrustedCertificateEndsInCloseWithoutOpening) {
    app::SignallingSocket socket(url(), trusting(false));
    attach(socket);
    socket.connect();
    ASSERT_TRUE(waitUntil([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(opens, 0);
    // 500 is the code the socket reports for a connection that never opened, whether the
    // certificate was refused or, as in the last test, nobody listens.
    EXPECT_EQ(closes.first().first, 500);
    EXPECT_FALSE(closes.first().second.isEmpty());
}

TEST(SignallingSocketUnreachable, EndsInCloseWith500) {
    // Listening briefly and closing again yields a port on which nobody answers, so the connect
    // fails without relying on a fixed port number.
    QWebSocketServer probe(QStringLiteral("probe"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("wss://localhost:%1/ws").arg(probe.serverPort()));
    probe.close();
    app::SignallingSocket socket(url, trusting(true));
    QList<int> codes;
    socket.onClose = [&](int code, const QString&) { codes << code; };
    socket.connect();
    ASSERT_TRUE(waitUntil([&] { return !codes.isEmpty(); }));
    EXPECT_EQ(codes, QList<int>{500});
}

}  // namespace
