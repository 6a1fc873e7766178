/*
 * Starts the devserver as a child process, learns its two ports from what it prints, and talks to
 * it with blocking HTTPS requests that carry JSON. The ports come first: configure() hands the
 * signalling port to an app, so it is of use only after the constructor has found it. Requests
 * made through hook() and send() end in sendAs(), which adds the token and body when there are
 * any. signIn() and reportedConnPwd() combine such requests into the steps a test needs.
 */
#include "tests/e2e/support/dev_server_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "tests/e2e/support/app_instance.h"

namespace e2e {

// Passes 0 for both ports and takes the real numbers from the output. An empty dataDir selects the
// folder this object owns. The extra arguments come last, after the defaults.
DevServerProcess::DevServerProcess(const QStringList& arguments, const QString& dataDir) {
    if (!process_.start(QStringLiteral(TM_DEVSERVER_PATH),
                        QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                    QStringLiteral("--signal-port"), QStringLiteral("0"),
                                    QStringLiteral("--data-dir"),
                                    dataDir.isEmpty() ? ownDataDir_.path() : dataDir} +
                            arguments)) {
        return;
    }
    static const QRegularExpression listening(QStringLiteral("listening on https://[^:]+:(\\d+)"));
    static const QRegularExpression signalling(QStringLiteral("signalling on wss://[^:]+:(\\d+)"));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && process_.running()) {
        // The result is not needed: the whole output is matched again on each pass, and the 200 ms
        // limit lets the loop notice an ended process or the 15 s deadline.
        process_.waitForOutput("signalling on", 200);
        const QString text = QString::fromUtf8(process_.output());
        const auto rest = listening.match(text);
        const auto signal = signalling.match(text);
        if (rest.hasMatch() && signal.hasMatch()) {
            signalPort_ = signal.captured(1).toUShort();
            port_ = rest.captured(1).toUShort();
            return;
        }
    }
}

void DevServerProcess::configure(AppInstance& app) const {
    app.setEnvironment(QStringLiteral("TELMORA_REST_HOST"), host());
    app.setEnvironment(QStringLiteral("TELMORA_SIGNAL_HOST"), QStringLiteral("127.0.0.1"));
    app.setEnvironment(QStringLiteral("TELMORA_SIGNAL_PORT"), QString::number(signalPort_));
}

std::optional<nlohmann::json> DevServerProcess::hook(const QByteArray& method,
                                                     const QString& path) {
    // The null body makes sendAs() leave out both the payload and the content type.
    return send(method, path, nullptr);
}

std::string DevServerProcess::reportedConnPwd(const std::string& connId) {
    using nlohmann::json;
    std::string password;
    const json requests = hook("GET", QStringLiteral("/__test/requests")).value_or(json::array());
    for (const json& request : requests) {
        // Parsing without exceptions turns an empty or malformed body into a discarded value,
        // which is_object() then rejects before any key is looked up.
        const json body = json::parse(request.value("body", ""), nullptr, false);
        if (request.value("path", "") == "/api/base/updateDeviceByApp" && body.is_object() &&
            body.value("connId", json()) == connId && body["connPwd"].is_string()) {
            // The loop goes on after a match, so the last matching report in the list wins;
            // without one the result stays empty.
            password = body["connPwd"].get<std::string>();
        }
    }
    return password;
}

std::optional<nlohmann::json> DevServerProcess::send(const QByteArray& method, const QString& path,
                                                     const nlohmann::json& body) {
    return sendAs({}, method, path, body);
}

std::optional<nlohmann::json> DevServerProcess::sendAs(const std::string& token,
                                                       const QByteArray& method,
                                                       const QString& path,
                                                       const nlohmann::json& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("https://") + host() + path));
    if (!token.empty()) {
        request.setRawHeader("x-token", QByteArray::fromStdString(token));
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Added to the default authorities, so a server certificate issued by the development CA
    // passes the normal TLS check.
    tls.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TM_DEV_KEYS_DIR "/ca.pem")));
    request.setSslConfiguration(tls);
    QByteArray payload;
    if (!body.is_null()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        payload = QByteArray::fromStdString(body.dump());
    }
    QNetworkReply* reply = network.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Blocks the caller but keeps events running, which the reply needs to make progress. A
    // network error also ends in finished(), so the loop returns then too.
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    auto json = nlohmann::json::parse(answer.begin(), answer.end(), nullptr, false);
    // Success is judged by the body alone: an HTTP error with a JSON body is returned like any
    // other answer, while an empty or non-JSON one gives nothing.
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return json;
}

// Three requests in a fixed order: get a captcha, ask the test hook for its solution, log in with
// both. A step without the expected data ends it with an empty token.
std::string DevServerProcess::signIn(const QString& phone, const QString& password) {
    const auto captcha =
        send("POST", QStringLiteral("/api/base/captcha"), nlohmann::json::object());
    if (!captcha || !(*captcha)["data"].is_object()) {
        return {};
    }
    const std::string id = (*captcha)["data"].value("captchaId", "");
    const auto answer =
        hook("GET", QStringLiteral("/__test/captcha?captchaId=%1").arg(QString::fromStdString(id)));
    if (!answer || !(*answer)["answer"].is_string()) {
        return {};
    }
    // The captcha id goes along with the solution, both belonging to the captcha requested above.
    const auto login = send("POST", QStringLiteral("/api/base/login"),
                            {{"username", phone.toStdString()},
                             {"password", password.toStdString()},
                             {"captcha", (*answer)["answer"]},
                             {"captchaId", id}});
    if (!login || !(*login)["data"].is_object()) {
        return {};
    }
    return (*login)["data"].value("token", "");
}

}  // namespace e2e
