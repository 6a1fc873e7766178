// Field descriptors for the app's JSON records, and the one generic reader and writer that work
// from them.
//
// A record is a plain struct whose fields are std::optional values (absent = the key was missing
// or null) plus, rarely, a required plain value. The struct lists its JSON keys once, in the order
// they are written:
//
//     static constexpr auto fields() {
//         return std::make_tuple(field("ID", &Foo::id), field("Bar", &Foo::bar, kOnlyWhenPresent));
//     }
//
// Supported value types: std::string (a JSON text), std::int64_t (a JSON integer: no fraction, no
// numeric text), bool (a JSON boolean), Json (any value, kept unchanged), another record (a JSON
// object) and std::vector of a record (a JSON list of objects).
//
// Reading never throws: a value of the wrong JSON type fails the whole read with a message that
// names the key path, e.g. "data.items[2].connId: expected text". Writing emits every key in the
// declared order, absent values as null, except keys marked kOnlyWhenPresent, which are left out.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/json/Json.h"

namespace app {

enum class KeyPresence { Always, OnlyWhenPresent };

// Marks a key that is left out of the written JSON while its field is absent.
inline constexpr KeyPresence kOnlyWhenPresent = KeyPresence::OnlyWhenPresent;

// One JSON key of a record and the struct member that holds its value.
template <typename Record, typename Value>
struct FieldDescriptor {
    const char* key;
    Value Record::*member;
    KeyPresence presence;
};

template <typename Record, typename Value>
constexpr FieldDescriptor<Record, Value> field(const char* key, Value Record::*member,
                                               KeyPresence presence = KeyPresence::Always) {
    return {key, member, presence};
}

// The outcome of a read: the record, or nothing with the reason in `error`.
template <typename T>
struct ReadResult {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
};

// A struct that declares its JSON keys through a static fields() function.
template <typename T>
concept JsonRecord = requires {
    T::fields();
};

namespace record_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline std::string keyPath(const std::string& parent, const char* key) {
    return parent.empty() ? std::string(key) : parent + "." + key;
}

inline std::string indexPath(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

inline bool typeError(const std::string& path, const char* expected, std::string& error) {
    error = path.empty() ? std::string("expected ") + expected : path + ": expected " + expected;
    return false;
}

// ValueCodec<T>::read converts a present, non-null JSON value; write converts back.
template <typename T>
struct ValueCodec;

template <>
struct ValueCodec<std::string> {
    static bool read(const Json& json, const std::string& path, std::string& out,
                     std::string& error) {
        if (!json.is_string()) {
            return typeError(path, "text", error);
        }
        out = json.get<std::string>();
        return true;
    }
    static Json write(const std::string& value) { return value; }
};

template <>
struct ValueCodec<std::int64_t> {
    static bool read(const Json& json, const std::string& path, std::int64_t& out,
                     std::string& error) {
        if (json.is_number_unsigned()) {
            // Unsigned values beyond the signed range cannot be held.
            const auto value = json.get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return typeError(path, "integer", error);
            }
            out = static_cast<std::int64_t>(value);
            return true;
        }
        if (!json.is_number_integer()) {
            return typeError(path, "integer", error);
        }
        out = json.get<std::int64_t>();
        return true;
    }
    static Json write(std::int64_t value) { return value; }
};

template <>
struct ValueCodec<bool> {
    static bool read(const Json& json, const std::string& path, bool& out, std::string& error) {
        if (!json.is_boolean()) {
            return typeError(path, "boolean", error);
        }
        out = json.get<bool>();
        return true;
    }
    static Json write(bool value) { return value; }
};

template <>
struct ValueCodec<Json> {
    static bool read(const Json& json, const std::string&, Json& out, std::string&) {
        out = json;
        return true;
    }
    static Json write(const Json& value) { return value; }
};

template <typename Record, typename Value>
bool readField(const Json& object, const std::string& path,
               const FieldDescriptor<Record, Value>& descriptor, Record& record,
               std::string& error);

template <typename Record, typename Value>
void writeField(Json& object, const Record& record,
                const FieldDescriptor<Record, Value>& descriptor);

template <JsonRecord T>
struct ValueCodec<T> {
    static bool read(const Json& json, const std::string& path, T& out, std::string& error) {
        if (!json.is_object()) {
            return typeError(path, "object", error);
        }
        return std::apply(
            [&](const auto&... descriptors) {
                return (readField(json, path, descriptors, out, error) && ...);
            },
            T::fields());
    }
    static Json write(const T& record) {
        Json object = Json::object();
        std::apply(
            [&](const auto&... descriptors) { (writeField(object, record, descriptors), ...); },
            T::fields());
        return object;
    }
};

template <typename Item>
struct ValueCodec<std::vector<Item>> {
    static bool read(const Json& json, const std::string& path, std::vector<Item>& out,
                     std::string& error) {
        if (!json.is_array()) {
            return typeError(path, "list", error);
        }
        out.clear();
        out.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            Item item{};
            if (!ValueCodec<Item>::read(json[i], indexPath(path, i), item, error)) {
                return false;
            }
            out.push_back(std::move(item));
        }
        return true;
    }
    static Json write(const std::vector<Item>& items) {
        Json list = Json::array();
        for (const auto& item : items) {
            list.push_back(ValueCodec<Item>::write(item));
        }
        return list;
    }
};

template <typename Record, typename Value>
bool readField(const Json& object, const std::string& path,
               const FieldDescriptor<Record, Value>& descriptor, Record& record,
               std::string& error) {
    const auto found = object.find(descriptor.key);
    const bool absent = found == object.end() || found->is_null();
    const std::string fieldPath = keyPath(path, descriptor.key);
    if constexpr (IsOptional<Value>::value) {
        using Inner = typename Value::value_type;
        if (absent) {
            (record.*descriptor.member).reset();
            return true;
        }
        Inner value{};
        if (!ValueCodec<Inner>::read(*found, fieldPath, value, error)) {
            return false;
        }
        record.*descriptor.member = std::move(value);
        return true;
    } else {
        // A plain (non-optional) member is a required key.
        if (absent) {
            error = fieldPath + ": missing";
            return false;
        }
        return ValueCodec<Value>::read(*found, fieldPath, record.*descriptor.member, error);
    }
}

template <typename Record, typename Value>
void writeField(Json& object, const Record& record,
                const FieldDescriptor<Record, Value>& descriptor) {
    const Value& value = record.*descriptor.member;
    if constexpr (IsOptional<Value>::value) {
        using Inner = typename Value::value_type;
        if (value) {
            object[descriptor.key] = ValueCodec<Inner>::write(*value);
        } else if (descriptor.presence == KeyPresence::Always) {
            object[descriptor.key] = nullptr;
        }
    } else {
        object[descriptor.key] = ValueCodec<Value>::write(value);
    }
}

}  // namespace record_detail

// Reads a record from a JSON object; never throws.
template <JsonRecord T>
ReadResult<T> readRecord(const Json& json) {
    ReadResult<T> result;
    T record{};
    if (record_detail::ValueCodec<T>::read(json, std::string(), record, result.error)) {
        result.value = std::move(record);
        result.error.clear();
    }
    return result;
}

// Writes a record as a JSON object in its declared key order.
template <JsonRecord T>
Json writeRecord(const T& record) {
    return record_detail::ValueCodec<T>::write(record);
}

// Writes the given fields of a record, in the order of `fields`: for stores that keep another
// selection or order of the record's keys than its own writer.
template <typename T, typename... Descriptors>
Json writeFields(const T& record, const std::tuple<Descriptors...>& fields) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... descriptors) {
            (record_detail::writeField(object, record, descriptors), ...);
        },
        fields);
    return object;
}

}  // namespace app
