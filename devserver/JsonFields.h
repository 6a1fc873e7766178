// Typed reading of the fields of a request's JSON object. A missing key and null both mean
// "absent"; a value of another JSON type than the one asked for is an error of the request, as it
// is for the real service, so a client that sends "ID" as text finds out.
#pragma once

#include <QString>
#include <optional>

#include "devserver/Json.h"

namespace devserver {

class JsonFields {
public:
    explicit JsonFields(const Json& object);

    // A text field; absent gives std::nullopt.
    std::optional<QString> text(const char* key);
    // A text field; absent gives the empty text.
    QString textOrEmpty(const char* key) { return text(key).value_or(QString()); }
    // An integer field (a JSON number without fraction).
    std::optional<qint64> integer(const char* key);
    // A boolean field.
    std::optional<bool> boolean(const char* key);

    // The first type error met, or the empty text.
    const QString& error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

private:
    const Json* find(const char* key) const;
    void fail(const char* key, const char* expected);

    const Json& m_object;
    QString m_error;
};

}  // namespace devserver
