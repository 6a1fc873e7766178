#include "app/session/signalling/TurnRefresh.h"

#include <QString>
#include <algorithm>

#include "app/core/json/JsonFields.h"

namespace app {

namespace {

// Longer lifetimes are read as this one (a server's answer must not overflow the clock).
constexpr qint64 kLongestLifetimeSeconds = 365LL * 24 * 3600;

// The lifetime the answer gives, in milliseconds from the moment it was fetched.
std::optional<qint64> lifetimeMs(const Json& answer, qint64 fetchedAtMs) {
    // The relative "ttl" first: it does not depend on the two clocks agreeing.
    const auto ttl = answer.find("ttl");
    if (ttl != answer.end() && ttl->is_number() && ttl->get<double>() > 0) {
        return qint64(std::min(ttl->get<double>(), double(kLongestLifetimeSeconds)) * 1000);
    }
    const std::optional<QString> username = textField(answer, "username");
    if (!username) {
        return std::nullopt;
    }
    const QString& name = *username;
    bool isNumber = false;
    const qint64 expirySeconds = name.section(QLatin1Char(':'), 0, 0).toLongLong(&isNumber);
    if (!name.contains(QLatin1Char(':')) || !isNumber) {
        return std::nullopt;
    }
    const qint64 expiryMs =
        std::min(expirySeconds, fetchedAtMs / 1000 + kLongestLifetimeSeconds) * 1000;
    return std::max<qint64>(0, expiryMs - fetchedAtMs);
}

}  // namespace

std::optional<qint64> turnRefreshAt(const Json& answer, qint64 fetchedAtMs) {
    if (!answer.is_object()) {
        return std::nullopt;
    }
    const std::optional<qint64> lifetime = lifetimeMs(answer, fetchedAtMs);
    if (!lifetime) {
        return std::nullopt;
    }
    return fetchedAtMs + *lifetime / 2;
}

}  // namespace app
