/*
 * Starts a development server inside the test process for each test and talks to it over real
 * HTTPS. Calls made through api, apiNoBody and hook end up in send, which builds the request,
 * blocks in waitFor and has answerOf copy the finished reply into a plain Answer, so tests read as
 * straight-line code. signIn and registerAccount chain API calls with test hooks to get a token.
 * Requests need a live server, so they belong between startServer and the reset in TearDown.
 */
#include "tests/devserver/DevServerTestClient.h"

#include <QNetworkRequest>

#include "devserver/ApiPath.h"

#include "tests/support/qt_wait.h"

namespace devserver::test {

QString Answer::msg() const {
    // The order of the checks matters: the const operator[] may only be used on a key that exists,
    // and get<std::string>() throws on a value of another type.
    if (!json.is_object() || !json.contains("msg") || !json["msg"].is_string()) {
        return {};
    }
    return toQString(json["msg"].get<std::string>());
}

QSslConfiguration trustingTestCa() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The certificate goes into a copy, so QSslConfiguration::defaultConfiguration() stays without
    // the test CA and a client using it is still refused.
    const bool added = tls.addCaCertificates(QStringLiteral(TM_DEV_KEYS_DIR "/ca.pem"));
    EXPECT_TRUE(added) << "no test CA in " << TM_DEV_KEYS_DIR;
    return tls;
}

void DevServerTest::SetUp() {
    startServer();
}

void DevServerTest::startServer() {
    DevServerOptions options;
    // Runs first so that the ports and the log callback set below win over whatever a fixture
    // chose.
    adjustOptions(options);
    options.port = 0;
    options.signalPort = 0;
    // Lines are appended and not cleared here, so after a restart within one test logLines holds
    // the output of both servers.
    options.log = [this](const QString& line) { logLines << line; };
    server = std::make_unique<DevServer>(options);
    QString error;
    // A failed ASSERT leaves only this function. From SetUp it also keeps the test body from
    // running, but a test that calls startServer itself goes on.
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    ASSERT_NE(server->port(), 0);
}

void DevServerTest::TearDown() {
    // logLines is declared after server and would be destroyed before it. Stopping the server here
    // keeps its log callback from writing to a list that is gone.
    server.reset();
}

QString DevServerTest::appPath(const QString& endpoint) {
    // Endpoints may come with or without a leading slash: "/base/login" first becomes
    // "/api//base/login" and then "/api/base/login", the same as for "base/login".
    return collapseSlashes(QStringLiteral("/api/") + endpoint);
}

QUrl DevServerTest::url(const QString& pathAndQuery) const {
    return QUrl(server->baseUrl().toString() + pathAndQuery);
}

void DevServerTest::waitFor(QNetworkReply* reply) {
    // A timeout after 20 seconds records a failure but does not stop the caller, which then reads
    // an unfinished reply.
    EXPECT_TRUE(tmtest::waitUntil([reply] { return reply->isFinished(); }, 20000))
        << "no answer for " << reply->url().toString().toStdString();
}

Answer DevServerTest::answerOf(QNetworkReply* reply) {
    Answer answer;
    answer.error = reply->error();
    // Without an HTTP response the attribute is an invalid QVariant, which toInt turns into 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // readAll empties the reply, so a second answerOf on the same reply would find no body.
    answer.body = reply->readAll();
    answer.json = parseJson(answer.body);
    return answer;
}

Answer DevServerTest::send(const QByteArray& method, const QString& path, const QByteArray& body,
                           const QByteArray& contentType, const QString& token) {
    QNetworkRequest request(url(path));
    request.setSslConfiguration(trustingTestCa());
    request.setRawHeader("Accept-Language", "zh");
    if (!contentType.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    }
    if (!token.isEmpty()) {
        request.setRawHeader("x-token", token.toUtf8());
    }
    // isNull, not isEmpty, decides: a default QByteArray() sends no body, while an empty but
    // non-null one is still passed on as a body.
    QNetworkReply* reply = body.isNull() ? nam.sendCustomRequest(request, method)
                                         : nam.sendCustomRequest(request, method, body);
    waitFor(reply);
    Answer answer = answerOf(reply);
    // Everything needed has been copied into the Answer by now, so the reply can go when the event
    // loop next gets to it.
    reply->deleteLater();
    return answer;
}

Answer DevServerTest::get(const QUrl& address) {
    QNetworkRequest request(address);
    request.setSslConfiguration(trustingTestCa());
    QNetworkReply* reply = nam.get(request);
    waitFor(reply);
    Answer answer = answerOf(reply);
    reply->deleteLater();
    return answer;
}

Answer DevServerTest::api(const QByteArray& method, const QString& endpoint, const Json& body,
                          const QString& token) {
    return send(method, appPath(endpoint), dumpJson(body), "application/json; charset=utf-8",
                token);
}

Answer DevServerTest::apiNoBody(const QByteArray& method, const QString& endpoint,
                                const QString& token) {
    return send(method, appPath(endpoint), QByteArray(), {}, token);
}

Json DevServerTest::hook(const QByteArray& method, const QString& path, const Json& body) {
    // A null JSON value stands for "no body" here, so the JSON text null cannot be sent through
    // this method.
    const Answer answer = body.is_null() ? send(method, path)
                                         : send(method, path, dumpJson(body), "application/json");
    EXPECT_FALSE(answer.json.is_discarded()) << path.toStdString() << ": " << answer.body.data();
    return answer.json;
}

QString DevServerTest::signIn(const QString& phone, const QString& password) {
    const Answer captcha = api("POST", QStringLiteral("base/captcha"), Json::object());
    // The id ties the three calls together: the first creates it, the hook looks up its answer,
    // and the login sends both back.
    const std::string id = captcha.json["data"]["captchaId"];
    const Json solved = hook("GET", QStringLiteral("/__test/captcha?captchaId=") + toQString(id));
    const Answer login = api("POST", QStringLiteral("base/login"),
                             Json{{"username", toStd(phone)},
                                  {"password", toStd(password)},
                                  {"captcha", solved["answer"]},
                                  {"captchaId", id}});
    EXPECT_EQ(login.code(), 0) << login.body.data();
    // A refused login has already been recorded as a failure. The empty string lets the caller
    // check for it without an exception from the missing token.
    return login.code() == 0 ? toQString(login.json["data"]["token"].get<std::string>())
                             : QString();
}

QString DevServerTest::registerAccount(const QString& phone, const QString& password) {
    const Answer sent = api("POST", QStringLiteral("register/getSmsCodeId"),
                            Json{{"username", toStd(phone)}, {"areaCode", "86"}});
    // Asking for the SMS code reports success as 200, while the registration below reports it as
    // 0.
    EXPECT_EQ(sent.code(), 200) << sent.body.data();
    const Json sms = hook("GET", QStringLiteral("/__test/sms?phone=") + phone);
    const Answer registered = api("POST", QStringLiteral("register"),
                                  Json{{"username", toStd(phone)},
                                       {"password", toStd(password)},
                                       {"smsCode", sms["code"]},
                                       {"smsCodeId", sent.json["data"]["smsCodeId"]}});
    EXPECT_EQ(registered.code(), 0) << registered.body.data();
    return registered.code() == 0 ? toQString(registered.json["data"]["token"].get<std::string>())
                                  : QString();
}

}  // namespace devserver::test
