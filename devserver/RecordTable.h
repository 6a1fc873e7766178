// A table whose rows are JSON records with a fixed list of keys: each key is a column of the same
// name, "ID" the table's own integer key. Rows read back as objects with the keys in list order.
// Conditions and orders are fixed SQL of the caller with "?" for every value.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <span>
#include <vector>

#include "devserver/Database.h"
#include "devserver/DeviceJson.h"
#include "devserver/Json.h"

namespace devserver {

// A field's JSON value as a column value and back (null stays null; booleans are stored as 0/1).
QVariant columnValue(const Json& value, FieldType type);
Json fieldValue(const QVariant& value, FieldType type);

class RecordTable {
public:
    // keys must start with "ID"; the types of the fields come from deviceFieldType.
    RecordTable(Database& database, const char* table, std::span<const char* const> keys);

    // Stores every key but "ID" (missing keys as null); the new row's ID, or nothing on failure.
    std::optional<qint64> insert(const Json& record);
    // Writes every key of the record with the record's "ID".
    bool update(const Json& record);
    // The rows matching where (e.g. "uid = ?"), ordered by orderBy.
    std::vector<Json> select(const QString& where, const QVariantList& values,
                             const QString& orderBy = QStringLiteral("ID")) const;
    std::optional<Json> selectOne(const QString& where, const QVariantList& values) const;
    bool exists(const QString& where, const QVariantList& values) const;
    bool remove(const QString& where, const QVariantList& values);

private:
    // The keys but "ID".
    std::span<const char* const> dataKeys() const { return m_keys.subspan(1); }

    Database& m_database;
    QString m_table;
    std::span<const char* const> m_keys;
    QString m_columns;  // every column, in key order, for SELECT
};

}  // namespace devserver
