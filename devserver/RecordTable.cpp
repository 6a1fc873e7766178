/*
 * Maps JSON records to table rows and back with SQL built from a fixed key list. The order of the
 * keys ties the parts together: insert and update collect column names and bound values in step,
 * and select finds a column's key by its position. columnValue and fieldValue convert in opposite
 * directions, with the type that deviceFieldType gives for the key. Table, keys, conditions and
 * orders go into the SQL text as they are, and only values are bound.
 */
#include "devserver/RecordTable.h"

#include <QStringList>

namespace devserver {

// The value must already have the JSON type of its field: get throws on a mismatch, such as text
// in an Integer field.
QVariant columnValue(const Json& value, FieldType type) {
    if (value.is_null()) {
        return QVariant();
    }
    switch (type) {
        case FieldType::Integer:
            return QVariant::fromValue(value.get<qint64>());
        case FieldType::Boolean:
            return QVariant::fromValue(value.get<bool>() ? 1 : 0);
        case FieldType::Text:
            break;
    }
    return QVariant(toQString(value.get<std::string>()));
}

Json fieldValue(const QVariant& value, FieldType type) {
    if (value.isNull()) {
        return nullptr;
    }
    switch (type) {
        case FieldType::Integer:
            return value.toLongLong();
        case FieldType::Boolean:
            // A stored number other than 0 reads as true, not just the 1 that columnValue writes.
            return value.toLongLong() != 0;
        case FieldType::Text:
            break;
    }
    return toStd(value.toString());
}

RecordTable::RecordTable(Database& database, const char* table, std::span<const char* const> keys)
    : m_database(database), m_table(QLatin1String(table)), m_keys(keys) {
    // Joined once in key order, for example "ID, CreatedAt, UpdatedAt", because select matches
    // result columns to m_keys by index.
    QStringList columns;
    for (const char* key : m_keys) {
        columns << QLatin1String(key);
    }
    m_columns = columns.join(QStringLiteral(", "));
}

std::optional<qint64> RecordTable::insert(const Json& record) {
    QStringList columns;
    QStringList marks;
    QVariantList values;
    // Each turn adds one name, one mark and one value, so the three lists stay aligned. Two data
    // keys a and b give "(a, b) VALUES (?, ?)". Keys of the record that are not in the list are
    // ignored.
    for (const char* key : dataKeys()) {
        columns << QLatin1String(key);
        marks << QStringLiteral("?");
        const auto it = record.find(key);
        values << columnValue(it == record.end() ? Json(nullptr) : *it, deviceFieldType(key));
    }
    const auto query = m_database.run(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
    if (!query) {
        return std::nullopt;
    }
    return query->lastInsertId().toLongLong();
}

// Unlike insert, leaves the column of a missing key as it was, while a key present with null
// writes null. The record needs "ID", since at throws without it, and at least one data key, since
// an empty SET list is not valid SQL.
bool RecordTable::update(const Json& record) {
    QStringList assignments;
    QVariantList values;
    for (const char* key : dataKeys()) {
        const auto it = record.find(key);
        if (it != record.end()) {
            assignments << QStringLiteral("%1 = ?").arg(QLatin1String(key));
            values << columnValue(*it, deviceFieldType(key));
        }
    }
    // Bound last because its "?" stands last in the statement, after the assignments.
    values << record.at("ID").get<qint64>();
    return m_database.exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?")
                               .arg(m_table, assignments.join(QStringLiteral(", "))),
                           values);
}

std::vector<Json> RecordTable::select(const QString& where, const QVariantList& values,
                                      const QString& orderBy) const {
    std::vector<Json> rows;
    // One arg call fills all four places, so a "%1" inside a condition would not be replaced a
    // second time.
    auto query = m_database.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                    .arg(m_columns, m_table, where, orderBy),
                                values);
    // A failed query gives the same empty result as a condition that matches no row.
    if (!query) {
        return rows;
    }
    while (query->next()) {
        Json row = Json::object();
        for (int column = 0; column < static_cast<int>(m_keys.size()); ++column) {
            const char* key = m_keys[column];
            row[key] = fieldValue(query->value(column), deviceFieldType(key));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Json> RecordTable::selectOne(const QString& where, const QVariantList& values) const {
    // The order text ends the statement, so a LIMIT can ride along: "ORDER BY ID LIMIT 1" yields
    // the matching row with the lowest ID.
    std::vector<Json> rows = select(where, values, QStringLiteral("ID LIMIT 1"));
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

bool RecordTable::exists(const QString& where, const QVariantList& values) const {
    // SELECT EXISTS answers one row holding 0 or 1, so the value has to be read. A failed query
    // counts as not existing.
    auto query = m_database.run(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(m_table, where), values);
    return query && query->next() && query->value(0).toBool();
}

// The result is what exec reports about the statement, not whether a row matched.
bool RecordTable::remove(const QString& where, const QVariantList& values) {
    return m_database.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where), values);
}

}  // namespace devserver
