// The rules of the REST client that need no network: addresses, token headers and what an answer
// asks of the app.
#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// "https://" + host + "/api/" + path, every doubled "/" after "://" reduced to one, the query
// percent-encoded.
QUrl apiUrl(const QString& host, const QString& path,
            const std::vector<std::pair<QString, QString>>& query = {});

// Paths sent without the token, compared by exact text.
bool isTokenWhiteListed(const QString& path);

// {"x-token": appToken} when a login with a token is stored and the path is not white-listed.
// An unreadable stored login is logged and sends no token.
std::optional<std::pair<QByteArray, QByteArray>> tokenHeader(const PrefsHelper& prefs,
                                                             const QString& path);

// What an accepted answer (status 200-299, a JSON object) asks of the app.
struct AnswerEffects {
    std::optional<QString> toast;  // an information toast with this text
    bool reload = false;           // the stored login is no longer valid
};
AnswerEffects answerEffects(const Json& envelope);

}  // namespace app
