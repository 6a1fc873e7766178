/*
 * Builds the three-key answer object; notSignedIn() and the header's inline helpers differ only in
 * what they pass to envelope().
 */
#include "devserver/ApiEnvelope.h"

namespace devserver {

Json envelope(int code, Json data, const QString& msg) {
    Json out = Json::object();
    out["code"] = code;
    out["data"] = std::move(data);
    out["msg"] = toStd(msg);
    return out;
}

Json notSignedIn() {
    return envelope(ApiCode::kFailed, Json{{"reload", true}}, QStringLiteral("未登录或非法访问"));
}

}  // namespace devserver
