/*
 * Looks up the token inside the stored login map; a missing login, a missing "appToken" and a
 * token that is not text all give nothing.
 */
#include "app/core/prefs/StoredLoginToken.h"

namespace app {

std::optional<std::string> storedLoginToken(const PrefsHelper& prefs) {
    const auto stored = prefs.getJsonObject(prefs_keys::kLoginData);
    if (!stored) {
        return std::nullopt;
    }
    const auto token = stored->find("appToken");
    if (token == stored->end() || !token->is_string()) {
        return std::nullopt;
    }
    return token->get<std::string>();
}

}  // namespace app
