// The one client of the account server: HTTPS with JSON bodies, the stored token, the request
// logger and the answer hook. A request never fails towards its caller: anything that does not
// end in a JSON object answer (no connection, TLS failure, a status outside 200-299, a body that
// is not an object, a time-out) yields nothing.
#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/api/MultipartBody.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Router.h"

namespace app {

class Notifier;

struct ApiConfig {
    QString host;           // "host[:port]" of the account server
    QString trustedCaFile;  // an extra CA to trust (the local servers); empty for none
    int timeoutMs = 30000;
    int uploadTimeoutMs = 120000;
};

using QueryItems = std::vector<std::pair<QString, QString>>;

// The answer of a request sent without the session (no token, no hook): the decoded object, or
// the reason it failed, for the caller to handle.
struct BareAnswer {
    std::optional<Json> body;
    QString error;
};

class ApiClient : public QObject {
    Q_OBJECT
public:
    ApiClient(ApiConfig config, PrefsHelper& prefs, Notifier& notifier, QObject* parent = nullptr);

    // The navigation that the reload instruction uses; set once the root view has its router.
    void attachRouter(Router* router) { router_ = router; }

    // method: "get", "post", "put" or "delete". A body is sent with every method when given.
    QCoro::Task<std::optional<Json>> request(QString method, QString path, QueryItems query = {},
                                             std::optional<Json> body = std::nullopt);
    // A form whose file cannot be read is not sent (nothing, logged).
    QCoro::Task<std::optional<Json>> upload(QString path, MultipartForm form);
    // Without token and answer hook; errors are the caller's.
    QCoro::Task<BareAnswer> requestBare(QString method, QString path, Json body);

    const ApiConfig& config() const { return config_; }

private:
    struct Outcome {
        std::optional<Json> body;
        QString error;
    };
    QNetworkRequest makeRequest(const QString& path, const QueryItems& query, bool withToken,
                                int timeoutMs) const;
    QCoro::Task<Outcome> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                              QIODevice* bodyDevice, int timeoutMs);
    void onApiResponse(const Json& envelope);

    ApiConfig config_;
    PrefsHelper& prefs_;
    Notifier& notifier_;
    QPointer<Router> router_;
    QNetworkAccessManager network_;
    QSslConfiguration tls_;
};

}  // namespace app
