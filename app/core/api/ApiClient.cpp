/*
 * Builds a request with its address, TLS settings and token, sends it as a coroutine, and turns
 * the reply into either a JSON object or an error text. The session calls, request and upload, log
 * a failure and hand back nothing; on success they run the answer hook before the caller gets the
 * envelope. That hook can show a toast, drop the stored login and open the login page, so callers
 * may resume with the login already gone. requestBare shares the sending path but leaves out the
 * token, the hook and the failure log.
 */
#include "app/core/api/ApiClient.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslCertificate>

#include "app/core/api/ApiRules.h"
#include "app/core/api/RequestLog.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"

namespace app {

// The extra CA is added to a copy of the default TLS settings, so the default CAs stay trusted. A
// file without certificates is logged and construction goes on; a server that needs that CA then
// fails its TLS handshake, and its requests yield nothing.
ApiClient::ApiClient(ApiConfig config, PrefsHelper& prefs, Notifier& notifier, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      prefs_(prefs),
      notifier_(notifier),
      tls_(QSslConfiguration::defaultConfiguration()) {
    if (!config_.trustedCaFile.isEmpty()) {
        const auto certificates = QSslCertificate::fromPath(config_.trustedCaFile);
        if (certificates.isEmpty()) {
            AppLog::logger().error("no certificate in the trusted CA file {}",
                                   config_.trustedCaFile.toStdString());
        }
        tls_.addCaCertificates(certificates);
    }
}

// The token is read from the preferences for each request, so a new or removed login takes effect
// with the next one, without rebuilding the client.
QNetworkRequest ApiClient::makeRequest(const QString& path, const QueryItems& query, bool withToken,
                                       int timeoutMs) const {
    QNetworkRequest request(apiUrl(config_.host, path, query));
    request.setSslConfiguration(tls_);
    // Redirects are not followed: a 302 comes back as the answer itself and send reports it as
    // "HTTP status 302". The token header is thus not carried on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json; charset=utf-8"));
    request.setRawHeader("Accept-Language", "zh");
    if (withToken) {
        if (const auto header = tokenHeader(prefs_, path)) {
            request.setRawHeader(header->first, header->second);
        }
    }
    return request;
}

// Ends in exactly one of two states: outcome.body holds an object, or outcome.error holds the
// reason. When bodyDevice is given, body is ignored and the device passes into the ownership of
// the reply.
QCoro::Task<ApiClient::Outcome> ApiClient::send(QNetworkRequest request, QByteArray verb,
                                                QByteArray body, QIODevice* bodyDevice,
                                                int timeoutMs) {
    // A device body is logged as a fixed text, because logging its content would mean reading the
    // file and moving the read position.
    logRequest(verb, request, bodyDevice ? QByteArrayLiteral("<multipart form>") : body);
    // A null array means no body, which differs from an empty one; request passes a null array
    // when the caller gave no body.
    QNetworkReply* reply = bodyDevice      ? network_.sendCustomRequest(request, verb, bodyDevice)
                           : body.isNull() ? network_.sendCustomRequest(request, verb)
                                           : network_.sendCustomRequest(request, verb, body);
    // The network reads the device while the request goes out, so it must live as long as the
    // reply; as its child it is deleted together with it.
    if (bodyDevice) {
        bodyDevice->setParent(reply);
    }
    // The transfer time-out covers a stalled answer; this covers one that never ends.
    const bool finished =
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(timeoutMs + 1000));
    Outcome outcome;
    // The limit covers the whole exchange: with the default upload time-out of 120000 ms, an
    // upload still making progress after 121000 ms is aborted here.
    if (!finished) {
        reply->abort();
        outcome.error = QStringLiteral("no answer in time");
    } else if (reply->error() != QNetworkReply::NoError &&
               reply->error() < QNetworkReply::ContentAccessDenied) {
        // Connection, TLS and time-out errors; HTTP statuses are judged below.
        outcome.error = reply->errorString();
    } else {
        // Qt reports HTTP failures as errors from ContentAccessDenied upwards, so a 404 reaches
        // this branch and is judged by its number. Without a status the attribute converts to 0,
        // which is also outside 200-299.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray content = reply->readAll();
        logAnswer(status, content);
        if (status < 200 || status > 299) {
            outcome.error = QStringLiteral("HTTP status %1").arg(status);
        } else {
            BoundedJson decoded = parseBoundedJson(content);
            if (decoded.value.is_object()) {
                outcome.body = std::move(decoded.value);
            } else if (!decoded.ok()) {
                outcome.error = QStringLiteral("the answer is %1")
                                    .arg(QString::fromStdString(decoded.faultText()));
            } else {
                outcome.error = QStringLiteral("the answer is not a JSON object");
            }
        }
    }
    // Each outcome passes here, so the reply and its body device are released on time-outs and
    // errors too.
    reply->deleteLater();
    co_return outcome;
}

QCoro::Task<std::optional<Json>> ApiClient::request(QString method, QString path, QueryItems query,
                                                    std::optional<Json> body) {
    QNetworkRequest request = makeRequest(path, query, true, config_.timeoutMs);
    const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    // The client can be destroyed during the wait. The pointer then turns null, and no member may
    // be used after that, which rules out the answer hook.
    QPointer<ApiClient> self(this);
    Outcome outcome =
        co_await send(request, method.toUpper().toLatin1(), payload, nullptr, config_.timeoutMs);
    if (!self) {
        co_return std::nullopt;
    }
    if (!outcome.body) {
        AppLog::logger().error("HTTP request failed: {} {}: {}", method.toStdString(),
                               path.toStdString(), outcome.error.toStdString());
        co_return std::nullopt;
    }
    onApiResponse(*outcome.body);
    co_return outcome.body;
}

QCoro::Task<std::optional<Json>> ApiClient::upload(QString path, MultipartForm form) {
    QString error;
    // The form is opened before any network work, so a missing or too short file ends the upload
    // without a request.
    std::unique_ptr<MultipartBody> body =
        MultipartBody::open(form,
                            multipartBoundary(QByteArrayLiteral("telmora-form"),
                                              QRandomGenerator::global()->generate()),
                            &error);
    if (!body) {
        AppLog::logger().error("upload {}: {} not sent: {}", path.toStdString(),
                               form.filePath.toStdString(), error.toStdString());
        co_return std::nullopt;
    }
    QNetworkRequest request = makeRequest(path, {}, true, config_.uploadTimeoutMs);
    // Replaces the JSON type set by makeRequest; the boundary in this header must be the one
    // written between the parts.
    request.setHeader(QNetworkRequest::ContentTypeHeader, body->contentType());
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    QPointer<ApiClient> self(this);
    // release() gives up ownership here, and send hands the device to the reply. body is null from
    // this line on.
    Outcome outcome = co_await send(request, QByteArrayLiteral("POST"), {}, body.release(),
                                    config_.uploadTimeoutMs);
    if (!self) {
        co_return std::nullopt;
    }
    if (!outcome.body) {
        AppLog::logger().error("HTTP request failed: upload {}: {}", path.toStdString(),
                               outcome.error.toStdString());
        co_return std::nullopt;
    }
    onApiResponse(*outcome.body);
    co_return outcome.body;
}

// Uses no member after the wait and passes the error text on unlogged, so the caller has to check
// BareAnswer.
QCoro::Task<BareAnswer> ApiClient::requestBare(QString method, QString path, Json body) {
    QNetworkRequest request = makeRequest(path, {}, false, config_.timeoutMs);
    Outcome outcome =
        co_await send(request, method.toUpper().toLatin1(), QByteArray::fromStdString(body.dump()),
                      nullptr, config_.timeoutMs);
    co_return BareAnswer{std::move(outcome.body), std::move(outcome.error)};
}

// The toast and the reload are independent: an answer may ask for one, both or neither.
void ApiClient::onApiResponse(const Json& envelope) {
    const AnswerEffects effects = answerEffects(envelope);
    if (effects.toast) {
        notifier_.showInfoToast(*effects.toast);
    }
    if (!effects.reload) {
        return;
    }
    // The login is removed before navigating, so the login page opens with none stored. This also
    // happens when no router is attached; then only the navigation is left out.
    prefs_.removeLoginData();
    // Answers in a row must not stack login pages.
    if (router_ && router_->currentRoute() != QLatin1String("/login")) {
        router_->toNamed(QStringLiteral("/login"));
    }
}

}  // namespace app
