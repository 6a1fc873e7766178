// Conversion between the JSON values the app keeps and the QVariant values that plug-in channels
// carry.
#pragma once

#include <QVariant>

#include "app/core/json/Json.h"

namespace app {

// Objects become QVariantMap, arrays QVariantList, numbers qint64 or double, null an invalid
// QVariant.
QVariant jsonToVariant(const Json& value);

// The reverse; a variant of another type (a byte array, a date, ...) becomes its text form, and
// a value without one becomes null.
Json variantToJson(const QVariant& value);

}  // namespace app
