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

DevServerProcess::DevServerProcess(const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(TM_DEVSERVER_PATH),
                   QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--signal-port"), QStringLiteral("0")} +
                       arguments);
    if (!process_.waitForStarted(10000)) {
        return;
    }
    static const QRegularExpression listening(QStringLiteral("listening on https://[^:]+:(\\d+)"));
    static const QRegularExpression signalling(QStringLiteral("signalling on wss://[^:]+:(\\d+)"));
    QByteArray output;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        process_.waitForReadyRead(200);
        output += process_.readAll();
        const QString text = QString::fromUtf8(output);
        const auto rest = listening.match(text);
        const auto signal = signalling.match(text);
        if (rest.hasMatch() && signal.hasMatch()) {
            signalPort_ = signal.captured(1).toUShort();
            port_ = rest.captured(1).toUShort();
            return;
        }
    }
}

DevServerProcess::~DevServerProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

void DevServerProcess::configure(AppInstance& app) const {
    app.setEnvironment(QStringLiteral("TELMORA_REST_HOST"), host());
    app.setEnvironment(QStringLiteral("TELMORA_SIGNAL_HOST"), QStringLiteral("127.0.0.1"));
    app.setEnvironment(QStringLiteral("TELMORA_SIGNAL_PORT"), QString::number(signalPort_));
}

std::optional<nlohmann::json> DevServerProcess::hook(const QByteArray& method,
                                                     const QString& path) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("https://") + host() + path));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TM_DEV_KEYS_DIR "/ca.pem")));
    request.setSslConfiguration(tls);
    QNetworkReply* reply = network.sendCustomRequest(request, method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return json;
}

}  // namespace e2e
