#include "app/session/signalling/IceConfig.h"

namespace app {

Json iceConfigFrom(const Json& turnAnswer) {
    Json config{{"iceServers", Json::array()}};
    if (!turnAnswer.is_object()) {
        return config;
    }
    const auto uris = turnAnswer.find("uris");
    if (uris == turnAnswer.end() || !uris->is_array() || uris->empty() || !(*uris)[0].is_string()) {
        return config;
    }
    auto text = [&](const char* key) {
        const auto it = turnAnswer.find(key);
        return it != turnAnswer.end() && it->is_string() ? *it : Json("");
    };
    config["iceServers"].push_back(Json{
        {"urls", (*uris)[0]}, {"username", text("username")}, {"credential", text("password")}});
    return config;
}

}  // namespace app
