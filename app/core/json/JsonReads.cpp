/*
 * Each reader asks findField for the field, then checks its JSON kind, and only then calls get().
 * A fault in either step comes back as a JsonRead without a value, its error naming the key, or
 * "not a map" when there was no map to search.
 */
#include "app/core/json/JsonReads.h"

#include <limits>

namespace app {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString keyText(std::string_view key) {
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

// The field at key, or the fault text when it is not there.
const Json* findField(const Json& object, std::string_view key, QString& error) {
    if (!object.is_object()) {
        error = QStringLiteral("not a map");
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        error = keyText(key) + QStringLiteral(" is missing");
        return nullptr;
    }
    // Points into the caller's object, so it holds only while that object lives unchanged.
    return &*it;
}

template <typename T>
JsonRead<T> wrongKind(std::string_view key, const char* kind) {
    return JsonRead<T>::failed(keyText(key) + QStringLiteral(" is not ") + QLatin1String(kind));
}

}  // namespace

JsonRead<qint64> readInteger(const Json& object, std::string_view key) {
    QString error;
    const Json* field = findField(object, key, error);
    if (!field) {
        return JsonRead<qint64>::failed(error);
    }
    // The JSON library keeps parsed non-negative integers as unsigned. They need a range check
    // before the cast: 9223372036854775807 passes, while 9223372036854775808 would turn negative
    // and is refused.
    if (field->is_number_unsigned()) {
        const auto value = field->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max())) {
            return wrongKind<qint64>(key, "a 64-bit integer");
        }
        return {qint64(value), {}};
    }
    // Only signed values can pass here, and they fit as they are. A number written as 3.0 is a
    // float and is refused.
    if (!field->is_number_integer()) {
        return wrongKind<qint64>(key, "an integer");
    }
    return {field->get<qint64>(), {}};
}

JsonRead<double> readNumber(const Json& object, std::string_view key) {
    QString error;
    const Json* field = findField(object, key, error);
    if (!field) {
        return JsonRead<double>::failed(error);
    }
    // Integers pass too; beyond 2^53 the double may round them.
    if (!field->is_number()) {
        return wrongKind<double>(key, "a number");
    }
    return {field->get<double>(), {}};
}

JsonRead<QString> readText(const Json& object, std::string_view key) {
    QString error;
    const Json* field = findField(object, key, error);
    if (!field) {
        return JsonRead<QString>::failed(error);
    }
    if (!field->is_string()) {
        return wrongKind<QString>(key, "a text");
    }
    return {QString::fromStdString(field->get<std::string>()), {}};
}

JsonRead<bool> readBool(const Json& object, std::string_view key) {
    QString error;
    const Json* field = findField(object, key, error);
    if (!field) {
        return JsonRead<bool>::failed(error);
    }
    if (!field->is_boolean()) {
        return wrongKind<bool>(key, "a bool");
    }
    return {field->get<bool>(), {}};
}

std::string jsonForLog(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app
