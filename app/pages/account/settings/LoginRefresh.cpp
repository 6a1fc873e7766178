/*
 * Trades the stored account credentials for a fresh login and writes it over the stored one.
 * refreshLogin() first gathers the credentials and the current token from the prefs and gives up
 * before sending when either is absent. The answer's body then goes through refreshedLogin(),
 * which yields a complete login or nothing, so a partly readable answer does not reach the prefs.
 * The token noted before the request ties the final write to the login that was stored at the
 * start.
 */
#include "app/pages/account/settings/LoginRefresh.h"

#include "app/core/api/Endpoints.h"
#include "app/core/json/JsonFields.h"
#include "app/core/logging/AppLog.h"
#include "app/pages/account/settings/StoredLogin.h"

namespace app {

namespace {

// A "data" that already has the form of the stored login.
std::optional<LoginUser> storedFormLogin(const Json& data) {
    auto user = readRecord<LoginUser>(data);
    // The record must have been read before its fields are looked at, and appToken must be present
    // before it is dereferenced, so the order of these tests matters.
    if (!user || user.value->unregistered || !user.value->appToken ||
        user.value->appToken->empty()) {
        return std::nullopt;
    }
    return std::move(user.value);
}

}  // namespace

std::optional<RefreshCredentials> readRefreshCredentials(const Json& stored) {
    if (!stored.is_object()) {
        return std::nullopt;
    }
    auto account = textField(stored, "account");
    auto password = textField(stored, "password");
    auto areaCode = textField(stored, "areaCode");
    if (!account || !password || !areaCode) {
        return std::nullopt;
    }
    return RefreshCredentials{std::move(*account), std::move(*password), std::move(*areaCode)};
}

std::optional<LoginUser> refreshedLogin(const Json& answer) {
    const auto code = answer.find("code");
    // The type is tested before get(), so a code of "0" as text is refused, not converted. A body
    // that is not an object has no "code" to find and ends here too.
    if (code == answer.end() || !code->is_number_integer() || code->get<std::int64_t>() != 0) {
        return std::nullopt;
    }
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) {
        return std::nullopt;
    }
    // The sign-in form is tried first; the stored form is read only when that gives nothing.
    if (auto user = loginUserFromLoginData(*data)) {
        return user;
    }
    return storedFormLogin(*data);
}

QCoro::Task<bool> refreshLogin(ApiClient& api, PrefsHelper& prefs) {
    const auto stored = prefs.getJsonObject(prefs_keys::kAccountPw);
    if (!stored) {
        co_return false;
    }
    const auto credentials = readRefreshCredentials(*stored);
    if (!credentials) {
        AppLog::logger().error("login refresh: the stored credentials are incomplete");
        co_return false;
    }
    // A snapshot from before the wait, to be compared with the stored token once the answer is in.
    const std::optional<std::string> startToken = storedLoginToken(prefs);
    if (!startToken) {
        AppLog::logger().info("login refresh: no login is stored, nothing to refresh");
        co_return false;
    }
    const BareAnswer answer = co_await api::appRegister(
        api, credentials->account, credentials->password, credentials->areaCode);
    if (!answer.body) {
        AppLog::logger().error("login refresh failed: {}", answer.error.toStdString());
        co_return false;
    }
    const std::optional<LoginUser> user = refreshedLogin(*answer.body);
    if (!user) {
        // The body may hold a token: only its code goes to the log.
        const auto code = answer.body->find("code");
        AppLog::logger().error("login refresh: the answer (code {}) holds no valid login",
                               code == answer.body->end() ? "none" : code->dump());
        co_return false;
    }
    // Both sides are optionals: after a sign-out the left one is empty and differs from the
    // snapshot, just as the token of another login does. Nothing suspends between this test and
    // the write below, so the event loop cannot run a sign-out in between.
    if (storedLoginToken(prefs) != startToken) {
        AppLog::logger().info("login refresh: the login it was started for is gone; ignored");
        co_return false;
    }
    // The map written is built from the answer's login alone; nothing of the earlier map is merged
    // in.
    if (!prefs.setJson(prefs_keys::kLoginData, writeSignInLogin(*user))) {
        AppLog::logger().error("login refresh: the new login could not be stored");
        co_return false;
    }
    AppLog::logger().debug("刷新成功!");
    co_return true;
}

}  // namespace app
