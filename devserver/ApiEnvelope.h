// The envelope every API answer travels in: {"code", "data", "msg"}. Code 0 is success, 7 a
// failure with a message (with {"reload": true} when the login is no longer valid), 500 a server
// error; a few endpoints answer 200 for success, as the real service does.
#pragma once

#include <QString>

#include "devserver/Json.h"

namespace devserver {

namespace ApiCode {
constexpr int kOk = 0;
constexpr int kFailed = 7;
constexpr int kSent = 200;
constexpr int kServerError = 500;
}  // namespace ApiCode

Json envelope(int code, Json data, const QString& msg);

inline Json success(Json data, const QString& msg) {
    return envelope(ApiCode::kOk, std::move(data), msg);
}

// A failure with a message and an empty "data" object.
inline Json failure(const QString& msg) {
    return envelope(ApiCode::kFailed, Json::object(), msg);
}

// The answer when the server could not read or write its database (the log says why).
inline Json storageFailed() {
    return envelope(ApiCode::kServerError, Json::object(), QStringLiteral("服务器数据读写失败"));
}

// The answer to a request without a valid token: the app drops its stored login on it.
Json notSignedIn();

}  // namespace devserver
