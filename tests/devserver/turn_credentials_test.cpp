// TURN REST credentials: the password is the Base64 HMAC-SHA1 of the time-limited user name, and
// "/api/turn" answers them as a plain map on the REST port and on the signalling port.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QMessageAuthenticationCode>

#include "devserver/TurnCredentials.h"
#include "tests/devserver/DevServerTestClient.h"

namespace devserver::test {
namespace {

// Checks time-limited TURN credentials at two levels: first the functions that compute them, with
// fixed inputs and known results, then the HTTP endpoint of a running server. The endpoint's user
// name holds the current time, so its test recomputes the password from the name it received and
// checks the expiry against a time window. The last tests cover refused requests, injected faults
// and the request record.
TEST(TurnPassword, IsBase64OfHmacSha1KeyedWithTheSecret) {
    // The well-known HMAC-SHA1 example: key "key", the quick brown fox.
    EXPECT_EQ(turnPassword(QStringLiteral("key"),
                           QStringLiteral("The quick brown fox jumps over the lazy dog")),
              QStringLiteral("3nybhbi3iqa8ino29wqQcBydtNk="));
}

TEST(TurnCredentialAnswer, NamesTheExpiryTheUserAndOneUdpUri) {
    const TurnSettings settings{QStringLiteral("telmora-dev-turn-secret"),
                                QStringLiteral("127.0.0.1"), 3478, 86400};
    const Json answer =
        turnCredentialAnswer(settings, QStringLiteral("telmora-remote"), 1'700'000'000);
    // The expiry is the given time plus the lifetime: 1700000000 + 86400 = 1700086400. It is part
    // of the name that the password is computed from, so changing it invalidates the password.
    EXPECT_EQ(answer["username"], "1700086400:telmora-remote");
    EXPECT_EQ(answer["password"], "ibfTYUfUJANx1wA6JnlHNHZHnIf=");
    EXPECT_EQ(answer["ttl"], 86400);
    EXPECT_EQ(answer["uris"], Json::array({"turn:127.0.0.1:3478?transport=udp"}));
}

class TurnEndpoint : public DevServerTest {
protected:
    void adjustOptions(DevServerOptions& options) override {
        // The secret, port and lifetime differ from those in the test above. The endpoint test
        // repeats them as literals, so both places must change together.
        options.turnSecret = QStringLiteral("another secret");
        options.turnPort = 3479;
        options.turnTtlSeconds = 600;
    }

    QUrl at(quint16 port, const QString& pathAndQuery) const {
        // The path is filled in last, so a percent sign in it is not taken for a placeholder.
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(pathAndQuery));
    }
};

TEST_F(TurnEndpoint, AnswersValidCredentialsOnTheRestAndTheSignallingPort) {
    for (const quint16 port : {server->port(), server->signalPort()}) {
        SCOPED_TRACE(port);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const Answer answer =
            get(at(port, QStringLiteral("/api/turn?service=turn&username=telmora-remote")));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        ASSERT_EQ(answer.status, 200) << answer.body.data();
        ASSERT_TRUE(answer.json.is_object()) << answer.body.data();

        const QString username = toQString(answer.json["username"].get<std::string>());
        const QStringList parts = username.split(QLatin1Char(':'));
        ASSERT_EQ(parts.size(), 2) << username.toStdString();
        EXPECT_EQ(parts[1], "telmora-remote");
        const qint64 expiry = parts[0].toLongLong();
        // The server reads its clock between the two readings here. With before = 1000 and after =
        // 1001 the expiry must be 1600 or 1601.
        EXPECT_GE(expiry, before + 600);
        EXPECT_LE(expiry, after + 600);

        const QByteArray expected =
            QMessageAuthenticationCode::hash(username.toUtf8(), "another secret",
                                             QCryptographicHash::Sha1)
                .toBase64();
        EXPECT_EQ(answer.json["password"], expected.toStdString());
        EXPECT_EQ(answer.json["ttl"], 600);
        EXPECT_EQ(answer.json["uris"], Json::array({"turn:127.0.0.1:3479?transport=udp"}));
    }
}

TEST_F(TurnEndpoint, RefusesOtherServicesMissingNamesAndOtherMethods) {
    EXPECT_EQ(get(url(QStringLiteral("/api/turn?service=stun&username=a"))).status, 400);
    EXPECT_EQ(get(url(QStringLiteral("/api/turn?username=a"))).status, 400);
    EXPECT_EQ(get(url(QStringLiteral("/api/turn?service=turn"))).status, 400);
    // The query is a valid one, so the method alone accounts for the 405.
    EXPECT_EQ(send("POST", QStringLiteral("/api/turn?service=turn&username=a"), "{}").status, 405);
}

TEST_F(TurnEndpoint, IsRecordedAndCanBeMadeToFailLikeOtherEndpoints) {
    // The fault names the path without "/api". With a count of 1 it is used up by the first
    // request, and the second is answered normally.
    hook("POST", QStringLiteral("/__test/fault"),
         Json{{"path", "/turn"}, {"fault", "http500"}, {"count", 1}});
    EXPECT_EQ(get(url(QStringLiteral("/api/turn?service=turn&username=a"))).status, 500);
    EXPECT_EQ(get(url(QStringLiteral("/api/turn?service=turn&username=a"))).status, 200);
    // The failed request is recorded as well as the good one; the hook call that set the fault is
    // not counted.
    EXPECT_EQ(server->state().requests.entries().size(), 2u);
}

}  // namespace
}  // namespace devserver::test
