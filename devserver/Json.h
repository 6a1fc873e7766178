// JSON as the server reads and writes it: objects keep the order in which keys were set, so the
// answers list their fields in the same order as the app's records do.
#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

#include "app/core/json/BoundedJson.h"

namespace devserver {

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& text) {
    return text.toStdString();
}

inline QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

// Compact UTF-8 text; bytes that are not UTF-8 (a binary upload logged as text) are replaced.
inline QByteArray dumpJson(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Parses a JSON text from a client. A text that is not JSON, or that nests deeper than any
// request or frame the server reads, gives a "discarded" value (see Json::is_discarded) and the
// reason in *error when asked.
inline Json parseJson(const QByteArray& text, std::string* error = nullptr) {
    app::BoundedJson read = app::parseBoundedJson(text);
    if (error) {
        *error = read.faultText();
    }
    return std::move(read.value);
}

}  // namespace devserver
