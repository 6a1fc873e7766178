#include "plugins/media/ice_servers.h"

#include <QUrl>
#include <QVariantList>

namespace mediaplugin {

namespace {

struct ServerAddress {
    QString scheme;  // "stun", "turn" or "turns"
    QString hostPort;
    QString transport;  // "udp", "tcp" or empty
};

// Splits "scheme:host[:port][?transport=x]". The browser form has no "//"; a URL that already
// has one is read the same way.
std::optional<ServerAddress> parseServerUrl(const QString& url) {
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return std::nullopt;
    }
    ServerAddress address;
    address.scheme = url.left(colon).trimmed().toLower();
    QString rest = url.mid(colon + 1).trimmed();
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
    }
    const qsizetype query = rest.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        const QStringList parameters = rest.mid(query + 1).split(QLatin1Char('&'));
        for (const QString& parameter : parameters) {
            if (parameter.startsWith(QLatin1String("transport="), Qt::CaseInsensitive)) {
                address.transport = parameter.mid(10).toLower();
            }
        }
        rest = rest.left(query);
    }
    if (rest.isEmpty() || rest.startsWith(QLatin1Char(':'))) {
        return std::nullopt;
    }
    address.hostPort = rest;
    return address;
}

QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QStringList urlsOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        return {value.toString()};
    }
    QStringList urls;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() == QMetaType::QString) {
            urls.append(item.toString());
        }
    }
    return urls;
}

}  // namespace

std::optional<QString> turnServerUrl(const QString& url, const QString& username,
                                     const QString& credential) {
    const std::optional<ServerAddress> address = parseServerUrl(url);
    if (!address ||
        (address->scheme != QLatin1String("turn") && address->scheme != QLatin1String("turns"))) {
        return std::nullopt;
    }
    if (username.isEmpty()) {
        return std::nullopt;
    }
    QString result = address->scheme + QStringLiteral("://") + encoded(username) +
                     QLatin1Char(':') + encoded(credential) + QLatin1Char('@') + address->hostPort;
    // UDP is webrtcbin's default; only another transport is named.
    if (!address->transport.isEmpty() && address->transport != QLatin1String("udp")) {
        result += QStringLiteral("?transport=") + address->transport;
    }
    return result;
}

std::optional<QString> stunServerUrl(const QString& url) {
    const std::optional<ServerAddress> address = parseServerUrl(url);
    if (!address || address->scheme != QLatin1String("stun")) {
        return std::nullopt;
    }
    return QStringLiteral("stun://") + address->hostPort;
}

IceServerSettings iceServerSettings(const QVariantMap& configuration) {
    IceServerSettings settings;
    const QVariantList servers = configuration.value(QStringLiteral("iceServers")).toList();
    for (const QVariant& server : servers) {
        const QVariantMap map = server.toMap();
        const QString username = map.value(QStringLiteral("username")).toString();
        const QString credential = map.value(QStringLiteral("credential")).toString();
        for (const QString& url : urlsOf(map.value(QStringLiteral("urls")))) {
            if (const auto turn = turnServerUrl(url, username, credential)) {
                settings.turnServers.append(*turn);
            } else if (const auto stun = stunServerUrl(url);
                       stun && settings.stunServer.isEmpty()) {
                settings.stunServer = *stun;
            }
        }
    }
    return settings;
}

std::optional<IceTransportPolicy> iceTransportPolicy(const QVariantMap& configuration) {
    const QVariant value = configuration.value(QStringLiteral("iceTransportPolicy"));
    if (!value.isValid() || value.isNull()) {
        return IceTransportPolicy::All;
    }
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = value.toString();
    if (text == QLatin1String("all")) {
        return IceTransportPolicy::All;
    }
    if (text == QLatin1String("relay")) {
        return IceTransportPolicy::Relay;
    }
    return std::nullopt;
}

}  // namespace mediaplugin
