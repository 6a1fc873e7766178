/*
 * Converts recursively between JSON trees and QVariant trees, with one switch on the type tag for
 * each direction. Containers are rebuilt child by child through a call to the same function, and
 * scalars end the recursion. JSON null and the invalid QVariant stand for each other, so a null
 * survives the round trip at any depth.
 */
#include "app/core/platform/JsonVariant.h"

#include <QVariantList>
#include <QVariantMap>

namespace app {

QVariant jsonToVariant(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            QVariantMap map;
            for (const auto& [key, item] : value.items()) {
                map.insert(QString::fromStdString(key), jsonToVariant(item));
            }
            return map;
        }
        case Json::value_t::array: {
            QVariantList list;
            list.reserve(int(value.size()));
            for (const Json& item : value) {
                list.append(jsonToVariant(item));
            }
            return list;
        }
        case Json::value_t::string:
            return QString::fromStdString(value.get<std::string>());
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
            return QVariant::fromValue<qint64>(value.get<std::int64_t>());
        // The JSON library's parser stores a non-negative integer as unsigned, so a parsed 5
        // arrives here as quint64, while a parsed -5 takes the signed case above.
        case Json::value_t::number_unsigned:
            return QVariant::fromValue<quint64>(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return value.get<double>();
        // Null lands here, as do the library's binary and discarded kinds; the empty braces make
        // an invalid QVariant.
        default:
            return {};
    }
}

Json variantToJson(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            Json object = Json::object();
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                object[it.key().toStdString()] = variantToJson(it.value());
            }
            return object;
        }
        // jsonToVariant builds QVariantMap for objects, so a hash that goes out and back returns
        // as a map.
        case QMetaType::QVariantHash: {
            Json object = Json::object();
            const QVariantHash hash = value.toHash();
            for (auto it = hash.begin(); it != hash.end(); ++it) {
                object[it.key().toStdString()] = variantToJson(it.value());
            }
            return object;
        }
        case QMetaType::QVariantList:
        // toList() also turns a QStringList into a list of text variants, so both types can share
        // this loop.
        case QMetaType::QStringList: {
            Json array = Json::array();
            for (const QVariant& item : value.toList()) {
                array.push_back(variantToJson(item));
            }
            return array;
        }
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            return value.toLongLong();
        // Kept apart from the signed types because a value above 9223372036854775807 does not fit
        // the signed 64-bit result.
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return value.toULongLong();
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return nullptr;
        default:
            // canConvert() judges by the type, not the content, so a type with a text conversion
            // yields a string even if that string is empty.
            if (value.canConvert<QString>()) {
                return value.toString().toStdString();
            }
            return nullptr;
    }
}

}  // namespace app
