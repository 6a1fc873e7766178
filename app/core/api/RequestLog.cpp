/*
 * Writes requests and answers to the request logger at debug level. Both entry points pass the
 * body through loggableBody, which parses it, redacts secrets and cuts long texts before printing
 * it; logRequest masks secret header values itself. Nothing is kept between calls.
 */
#include "app/core/api/RequestLog.h"

#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"
#include "app/core/logging/Redaction.h"

namespace app {

namespace {

// Long texts (pictures as data addresses) are cut in the log.
void shortenLongTexts(Json& value) {
    // Sizes are in bytes: a 300-byte text becomes its first 60 bytes followed by "…(300
    // characters)", while one of exactly 200 stays whole.
    constexpr std::size_t kMaxLength = 200;
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.size() > kMaxLength) {
            value = text.substr(0, 60) + "…(" + std::to_string(text.size()) + " characters)";
        }
    } else if (value.is_structured()) {
        for (auto& item : value) {
            shortenLongTexts(item);
        }
    }
}

}  // namespace

std::string loggableBody(const QByteArray& body) {
    if (body.isEmpty()) {
        return {};
    }
    const BoundedJson json = parseBoundedJson(body);
    if (json.fault == JsonTextFault::TooDeep) {
        // Not shown: redaction cannot look inside it.
        return "(" + std::to_string(body.size()) + " bytes of JSON " + json.faultText() + ")";
    }
    if (!json.ok()) {
        return body.toStdString();
    }
    Json shown = redactSecrets(json.value);
    shortenLongTexts(shown);
    // The cut at byte 60 can split a multi-byte UTF-8 character; the replace handler writes a
    // substitute there, where the default strict handler would throw.
    return shown.dump(2, ' ', false, Json::error_handler_t::replace);
}

void logRequest(const QByteArray& verb, const QNetworkRequest& request, const QByteArray& body) {
    spdlog::logger& log = AppLog::requestLogger();
    // Checked first so that no headers are joined and no body is parsed when debug output is off.
    if (!log.should_log(spdlog::level::debug)) {
        return;
    }
    std::string headers;
    for (const QByteArray& name : request.rawHeaderList()) {
        const bool secret = isSecretKey(name.toStdString());
        headers += name.toStdString() + ": " +
                   (secret ? std::string("***") : request.rawHeader(name).toStdString()) + "\n";
    }
    log.debug("--> {} {}\n{}{}", verb.toStdString(),
              request.url().toString(QUrl::RemoveUserInfo).toStdString(), headers,
              loggableBody(body));
}

void logAnswer(int status, const QByteArray& body) {
    spdlog::logger& log = AppLog::requestLogger();
    if (log.should_log(spdlog::level::debug)) {
        log.debug("<-- {}\n{}", status, loggableBody(body));
    }
}

}  // namespace app
