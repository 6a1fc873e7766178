/*
 * Translates faults to and from their text names and builds the reply that stands in for an
 * endpoint's own answer. One table serves both name directions, while faultReply maps each fault
 * to a response, a drop or a silence. The envelope faults go out with HTTP status 200, so a client
 * can notice them only by reading the body.
 */
#include "devserver/Fault.h"

#include <array>
#include <utility>

#include "devserver/ApiEnvelope.h"

namespace devserver {

namespace {

// A new fault needs a row here, a larger array size and a case in faultReply.
constexpr std::array<std::pair<Fault, const char*>, 10> kNames = {{
    {Fault::Code7, "code7"},
    {Fault::Code7Reload, "code7reload"},
    {Fault::Code7ReloadText, "code7reloadText"},
    {Fault::Code500, "code500"},
    {Fault::Http404, "http404"},
    {Fault::Http500, "http500"},
    {Fault::NotJson, "notJson"},
    {Fault::JsonArray, "jsonArray"},
    {Fault::Drop, "drop"},
    {Fault::Silence, "silence"},
}};

}  // namespace

// The comparison is exact and case-sensitive: "drop" is found, "Drop" gives std::nullopt.
std::optional<Fault> parseFault(const QString& name) {
    for (const auto& [fault, text] : kNames) {
        if (name == QLatin1String(text)) {
            return fault;
        }
    }
    return std::nullopt;
}

// A value without a row gives an empty text.
QString faultName(Fault fault) {
    for (const auto& [candidate, text] : kNames) {
        if (candidate == fault) {
            return QLatin1String(text);
        }
    }
    return {};
}

HttpReply faultReply(Fault fault) {
    switch (fault) {
        case Fault::Code7:
            return HttpReply::respond(HttpResponse::json(200, failure(QStringLiteral("操作失败"))));
        case Fault::Code7Reload:
            return HttpReply::respond(HttpResponse::json(200, notSignedIn()));
        case Fault::Code7ReloadText:
            // Built by hand because "reload" has to be the text "true" here, which tests clients
            // that expect a boolean.
            return HttpReply::respond(
                HttpResponse::json(200, envelope(ApiCode::kFailed, Json{{"reload", "true"}},
                                                 QStringLiteral("未登录或非法访问"))));
        case Fault::Code500:
            return HttpReply::respond(HttpResponse::json(
                200,
                envelope(ApiCode::kServerError, Json::object(), QStringLiteral("服务器内部错误"))));
        case Fault::Http404:
            return HttpReply::respond(
                HttpResponse::text(404, "text/plain; charset=utf-8", "404 page not found"));
        case Fault::Http500:
            return HttpReply::respond(
                HttpResponse::text(500, "text/plain; charset=utf-8", "internal server error"));
        case Fault::NotJson:
            // The status is 200 although the page speaks of 502, so a client that checks only the
            // status goes on to parse HTML as JSON.
            return HttpReply::respond(HttpResponse::text(
                200, "text/html; charset=utf-8", "<html><body>502 Bad Gateway</body></html>"));
        case Fault::JsonArray:
            // Valid JSON, so parsing succeeds and only a check for an object catches it.
            return HttpReply::respond(HttpResponse::json(200, Json::array({1, 2, 3})));
        case Fault::Drop:
            return HttpReply::drop();
        case Fault::Silence:
            return HttpReply::silence();
    }
    // Reached only by a value outside the enumerators.
    return HttpReply::drop();
}

}  // namespace devserver
