// A development server started in-process on a free port, and an HTTPS client that trusts the
// build's local test CA, for the server's tests.
#pragma once

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <memory>

#include "devserver/DevServer.h"
#include "devserver/Json.h"

namespace devserver::test {

// What came back for one request.
struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;  // HTTP status, 0 when none arrived
    QByteArray body;
    Json json;  // the body parsed as JSON (discarded when it is not JSON)

    int code() const {
        return json.is_object() && json.contains("code") ? json["code"].get<int>() : -1;
    }
    QString msg() const;
};

// The client's TLS settings: the system's defaults plus the build's test CA.
QSslConfiguration trustingTestCa();

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Lets a fixture change how its server starts (ports are 0 whatever it sets).
    virtual void adjustOptions(DevServerOptions& /*options*/) {}
    // Starts a server with the fixture's options, as SetUp does; after server.reset() a test may
    // start the next one (on the same data folder, for instance).
    void startServer();
    void TearDown() override;

    QUrl url(const QString& pathAndQuery) const;
    // The request path of an endpoint as the app builds it: "/api/" + endpoint, slashes
    // collapsed.
    static QString appPath(const QString& endpoint);

    // Sends a request and waits for its end. path is appended to the server's address as given
    // ("/api/base/login", "/__test/requests", ...).
    Answer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                const QByteArray& contentType = {}, const QString& token = {});
    // A GET to a full address (another port of the server, for instance).
    Answer get(const QUrl& address);
    // An API request with a JSON body (GET included, as the app sends them).
    Answer api(const QByteArray& method, const QString& endpoint, const Json& body,
               const QString& token = {});
    // An API request without a body.
    Answer apiNoBody(const QByteArray& method, const QString& endpoint, const QString& token = {});
    // A test hook; returns its JSON answer.
    Json hook(const QByteArray& method, const QString& path, const Json& body = nullptr);

    // Signs in with a fresh captcha read through the test hook; returns the token.
    QString signIn(const QString& phone, const QString& password);
    // Registers through the SMS hook; returns the token.
    QString registerAccount(const QString& phone, const QString& password);

    // Waits for a reply that the test sent itself.
    static void waitFor(QNetworkReply* reply);
    static Answer answerOf(QNetworkReply* reply);

    std::unique_ptr<DevServer> server;
    QNetworkAccessManager nam;
    QStringList logLines;
};

}  // namespace devserver::test
