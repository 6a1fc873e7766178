/*
 * Answers requests for TURN credentials without storing anything: turnCredentialResponse checks
 * the request, turnCredentialAnswer builds the user name and the JSON, and turnPassword signs that
 * user name. The time comes in as a parameter, so equal inputs give equal answers.
 */
#include "devserver/TurnCredentials.h"

#include <QMessageAuthenticationCode>

namespace devserver {

QString turnPassword(const QString& secret, const QString& username) {
    // hash() takes the message first and the key second, the reverse of this function's parameter
    // order.
    const QByteArray mac = QMessageAuthenticationCode::hash(username.toUtf8(), secret.toUtf8(),
                                                            QCryptographicHash::Sha1);
    return QString::fromLatin1(mac.toBase64());
}

Json turnCredentialAnswer(const TurnSettings& settings, const QString& name,
                          qint64 nowSecondsSinceEpoch) {
    // At time 1000 with a ttl of 600, the name "bob" becomes "1600:bob". The password below must
    // cover this whole text, since the TURN server computes the HMAC over the user name it is
    // shown.
    const QString username =
        QStringLiteral("%1:%2").arg(nowSecondsSinceEpoch + settings.ttlSeconds).arg(name);
    Json answer = Json::object();
    answer["username"] = toStd(username);
    answer["password"] = toStd(turnPassword(settings.secret, username));
    answer["ttl"] = settings.ttlSeconds;
    answer["uris"] = Json::array(
        {toStd(QStringLiteral("turn:%1:%2?transport=udp").arg(settings.host).arg(settings.port))});
    return answer;
}

HttpResponse turnCredentialResponse(const HttpRequest& request, const TurnSettings& settings,
                                    qint64 nowSecondsSinceEpoch) {
    if (request.method != "GET") {
        return HttpResponse::json(405, Json{{"error", "use GET"}});
    }
    if (request.queryValue(QStringLiteral("service")) != QLatin1String("turn")) {
        return HttpResponse::json(400, Json{{"error", "service must be turn"}});
    }
    const QString name = request.queryValue(QStringLiteral("username"));
    if (name.isEmpty()) {
        return HttpResponse::json(400, Json{{"error", "username is missing"}});
    }
    return HttpResponse::json(200, turnCredentialAnswer(settings, name, nowSecondsSinceEpoch));
}

}  // namespace devserver
