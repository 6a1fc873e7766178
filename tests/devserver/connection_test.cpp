// The TLS connection itself: a client that does not trust the local test CA is refused in the
// handshake; trusted clients may send several requests on one connection.
#include <gtest/gtest.h>

#include <QNetworkRequest>
#include <QSslSocket>

#include "tests/devserver/DevServerTestClient.h"
#include "tests/support/qt_wait.h"

namespace devserver::test {
namespace {

class Connection : public DevServerTest {
protected:
    // Opens a TLS connection that trusts the test CA and waits for the handshake.
    std::unique_ptr<QSslSocket> connectTrusted() {
        auto socket = std::make_unique<QSslSocket>();
        socket->setSslConfiguration(trustingTestCa());
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server->port());
        EXPECT_TRUE(tmtest::waitUntil([&] { return socket->isEncrypted(); }, 20000))
            << socket->errorString().toStdString();
        return socket;
    }

    // Reads from the socket until the predicate holds for what arrived.
    static QByteArray readUntil(QSslSocket& socket,
                                const std::function<bool(const QByteArray&)>& done) {
        QByteArray received;
        tmtest::waitUntil(
            [&] {
                received += socket.readAll();
                return done(received);
            },
            20000);
        return received;
    }
};

TEST_F(Connection, ClientWithoutTheTestCaFailsTheHandshake) {
    QNetworkRequest request(url(QStringLiteral("/api/base/GetPolicy")));
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    QNetworkAccessManager untrusting;
    QNetworkReply* reply = untrusting.get(request);
    waitFor(reply);
    EXPECT_EQ(reply->error(), QNetworkReply::SslHandshakeFailedError);
    reply->deleteLater();
    EXPECT_TRUE(server->state().requests.entries().empty());

    // The same request with the CA goes through.
    const Answer trusted = apiNoBody("GET", QStringLiteral("/base/GetPolicy"));
    EXPECT_EQ(trusted.code(), 0) << trusted.error << " " << trusted.body.data();
}

TEST_F(Connection, PipelinedRequestsAreAnsweredInOrderOnOneConnection) {
    auto socket = connectTrusted();
    socket->write(
        "POST /api/base/captcha HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"
        "GET /api/base/GetPolicy HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /api/base/nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const QByteArray received = readUntil(*socket, [](const QByteArray& bytes) {
        return bytes.count("HTTP/1.1 ") == 3 && bytes.endsWith("}");
    });
    const qsizetype captcha = received.indexOf("captchaId");
    const qsizetype policy = received.indexOf("\"content\"");
    const qsizetype notFound = received.indexOf("HTTP/1.1 404");
    ASSERT_GE(captcha, 0) << received.left(300).data();
    EXPECT_LT(captcha, policy);
    EXPECT_LT(policy, notFound);
    EXPECT_TRUE(tmtest::waitUntil(
        [&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 20000))
        << "Connection: close ends the connection";
}

TEST_F(Connection, ChunkedBodyIsRefusedWith411) {
    auto socket = connectTrusted();
    socket->write(
        "POST /api/base/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
        "2\r\n{}\r\n0\r\n\r\n");
    const QByteArray received =
        readUntil(*socket, [](const QByteArray& bytes) { return bytes.contains("\r\n\r\n"); });
    EXPECT_TRUE(received.startsWith("HTTP/1.1 411 ")) << received.left(100).data();
    EXPECT_TRUE(server->state().requests.entries().empty());
}

}  // namespace
}  // namespace devserver::test
