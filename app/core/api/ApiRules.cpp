/*
 * Decides, without touching the network, how a request is addressed, whether it carries the token,
 * and what an answer makes the app do. ApiClient calls the address and token rules before sending
 * and the answer rules after a successful decode. The functions keep no state between calls; the
 * token comes from the stored login each time.
 */
#include "app/core/api/ApiRules.h"

#include <iostream>

#include "app/core/json/JsonFields.h"
#include "app/core/logging/AppLog.h"

namespace app {

QUrl apiUrl(const QString& host, const QString& path,
            const std::vector<std::pair<QString, QString>>& query) {
    QString tail = QStringLiteral("/api/") + path;
    // One pass is not enough for longer runs: "///" becomes "//" and needs a second one. The
    // scheme is joined afterwards, so its own "//" stays. "/base/login" gives "/api//base/login"
    // and then "/api/base/login".
    while (tail.contains(QStringLiteral("//"))) {
        tail.replace(QStringLiteral("//"), QStringLiteral("/"));
    }
    QUrl url(QStringLiteral("https://") + host + tail);
    if (!query.empty()) {
        QUrlQuery encoded;
        for (const auto& [key, value] : query) {
            // Encode everything that is not unreserved, so "+", "&" and "=" in a value travel as
            // themselves.
            encoded.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                                 QString::fromLatin1(QUrl::toPercentEncoding(value)));
        }
        // The items are encoded already, "a+b" as "a%2Bb", so the text is set in its encoded form.
        // An empty list adds no "?" to the address.
        url.setQuery(encoded.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

// A leading "/" counts in the comparison, although apiUrl would reduce both spellings to the same
// address.
bool isTokenWhiteListed(const QString& path) {
    static const QStringList kWhiteList{QStringLiteral("app/login/verificationVerificationCode"),
                                        QStringLiteral("app/login/getVerificationCode"),
                                        QStringLiteral("app/login/registerAccount"),
                                        QStringLiteral("cabinet/map/roundList")};
    return kWhiteList.contains(path);
}

std::optional<std::pair<QByteArray, QByteArray>> tokenHeader(const PrefsHelper& prefs,
                                                             const QString& path) {
    const auto login = prefs.getJsonObject(prefs_keys::kLoginData);
    if (isTokenWhiteListed(path)) {
        std::cout << "path 白名单过滤" << std::endl;
        return std::nullopt;
    }
    if (!login) {
        return std::nullopt;
    }
    const auto token = login->find("appToken");
    // A missing or null token counts as signed out and passes silently; a token of another type is
    // logged.
    if (token == login->end() || token->is_null()) {
        return std::nullopt;
    }
    if (!token->is_string()) {
        AppLog::logger().error("the stored login's token is not a text; sent without it");
        return std::nullopt;
    }
    return std::make_pair(QByteArray("x-token"),
                          QByteArray::fromStdString(token->get<std::string>()));
}

// Judges the "code" inside the envelope, not the HTTP status. A missing code, or one that is not
// an integer such as "7" as text, asks for nothing.
AnswerEffects answerEffects(const Json& envelope) {
    AnswerEffects effects;
    const auto code = envelope.find("code");
    if (code == envelope.end() || !code->is_number_integer()) {
        return effects;
    }
    if (*code == 500) {
        effects.toast = QStringLiteral("服务器错误，请稍后再试");
    } else if (*code == 7) {
        if (std::optional<QString> msg = textField(envelope, "msg")) {
            effects.toast = std::move(*msg);
        }
        const auto data = envelope.find("data");
        // Absent or null data is normal and means no reload. Data of another type is only logged,
        // and a toast already set from "msg" is kept.
        if (data != envelope.end() && !data->is_null() && !data->is_object()) {
            AppLog::logger().error("a code 7 answer whose data is not a map");
        } else if (data != envelope.end() && data->is_object()) {
            const auto reload = data->find("reload");
            AppLog::logger().debug("reload: {}", reload == data->end() ? "absent" : reload->dump());
            // Only the boolean true counts; 1 or "true" leaves the stored login in place.
            effects.reload = reload != data->end() && reload->is_boolean() && reload->get<bool>();
        }
    }
    return effects;
}

}  // namespace app
