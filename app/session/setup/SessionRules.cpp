/*
 * Builds and checks the values that session set-up passes around: session IDs, addressing, and the
 * JSON of descriptions and candidates. The functions keep no changing state, so they can be called
 * in any order. The two that return an optional build a new object from the checked fields, so
 * other entries of the input do not get through.
 */
#include "app/session/setup/SessionRules.h"

#include <QStringList>
#include <cstdint>
#include <limits>

#include "app/core/json/JsonFields.h"

namespace app {

QString sessionIdFor(const QString& hostId, const QString& callerId) {
    return hostId + QLatin1Char('-') + callerId;
}

bool sessionInvolves(const QString& sessionId, const QString& deviceId) {
    // "a-b-c" splits into "a" and "b-c": the devices "a" and "b-c" are involved, "b" and "c" are
    // not.
    const qsizetype hyphen = sessionId.indexOf(QLatin1Char('-'));
    if (hyphen < 0) {
        return sessionId == deviceId;
    }
    // Only the first hyphen splits: what follows it is the second part as a whole.
    return sessionId.left(hyphen) == deviceId || sessionId.mid(hyphen + 1) == deviceId;
}

bool carriesDataObject(const QString& type) {
    static const QStringList kTypes = {QStringLiteral("auth"),      QStringLiteral("authFail"),
                                       QStringLiteral("offer"),     QStringLiteral("answer"),
                                       QStringLiteral("candidate"), QStringLiteral("bye")};
    return kTypes.contains(type);
}

QString dataText(const Json& data, const char* key) {
    return textField(data, key).value_or(QString());
}

bool addressedTo(const Json& data, const QString& selfId) {
    const TextField to = readTextField(data, "to");
    // A "to" that is neither absent nor text matches nobody, so the message is not taken as ours.
    return to.kind == TextField::Kind::Absent ||
           (to.kind == TextField::Kind::Text && to.text == selfId);
}

Json rewriteProfileLevelId(Json description) {
    if (!description.is_object() || !description.contains("sdp") ||
        !description["sdp"].is_string()) {
        return description;
    }
    static const std::string from = "profile-level-id=640c1f";
    static const std::string to = "profile-level-id=42e032";
    std::string sdp = description["sdp"].get<std::string>();
    // The search resumes behind the inserted text, so each occurrence is replaced once and the
    // loop moves on to the end.
    for (std::size_t at = sdp.find(from); at != std::string::npos;
         at = sdp.find(from, at + to.size())) {
        sdp.replace(at, from.size(), to);
    }
    description["sdp"] = sdp;
    return description;
}

std::optional<Json> sessionDescriptionFrom(const Json& value) {
    // Only the presence and the JSON type of both entries are checked; what the texts say is left
    // to the caller.
    if (!value.is_object() || !value.contains("sdp") || !value["sdp"].is_string() ||
        !value.contains("type") || !value["type"].is_string()) {
        return std::nullopt;
    }
    return Json{{"sdp", value["sdp"]}, {"type", value["type"]}};
}

std::optional<Json> iceCandidateFrom(const Json& value) {
    if (!value.is_object() || !value.contains("candidate") || !value["candidate"].is_string()) {
        return std::nullopt;
    }
    // The m-line is named by its index (a small whole number) or its mid (a text); another type
    // is not a candidate of ours.
    const auto absent = [&value](const char* key) {
        // An explicit null counts as absent, so a candidate with a null "sdpMid" still passes.
        return !value.contains(key) || value[key].is_null();
    };
    // The type is tested before the number is read. 0 passes, while -1, 1.5 and the text "0" are
    // refused; the upper limit keeps the index within an int.
    const bool indexFits =
        absent("sdpMLineIndex") ||
        (value["sdpMLineIndex"].is_number_integer() &&
         value["sdpMLineIndex"].get<std::int64_t>() >= 0 &&
         value["sdpMLineIndex"].get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!indexFits || !(absent("sdpMid") || value["sdpMid"].is_string())) {
        return std::nullopt;
    }
    Json candidate = Json::object();
    candidate["candidate"] = value["candidate"];
    // Both keys are written even when the input lacks them, with null as the value, so the result
    // has the same three entries each time.
    candidate["sdpMid"] = value.contains("sdpMid") ? value["sdpMid"] : Json();
    candidate["sdpMLineIndex"] = value.contains("sdpMLineIndex") ? value["sdpMLineIndex"] : Json();
    return candidate;
}

}  // namespace app
