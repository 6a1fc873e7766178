// The server's SQLite database: one file in the data folder, or a private in-memory database when
// no folder is given. Opening it creates the tables on first start and refuses a file written by a
// newer schema. Every statement is prepared and takes its values as bound parameters.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "devserver/LogSink.h"

namespace devserver {

class Database {
public:
    // The schema this build writes; PRAGMA user_version of the file.
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kFileName = "devserver.sqlite";

    // dataDir empty: in memory only. Creates the folder when missing. Nothing on failure, with the
    // reason in *error.
    static std::unique_ptr<Database> open(const QString& dataDir, LogSink log, QString* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The database file ("" in memory).
    const QString& filePath() const { return m_filePath; }

    // Runs one statement with values bound to its "?" in order. The executed query (positioned
    // before its first row), or nothing when it failed (the failure is logged).
    std::optional<QSqlQuery> run(const QString& sql, const QVariantList& values = {});
    // run() for statements that return no rows.
    bool exec(const QString& sql, const QVariantList& values = {}) {
        return run(sql, values).has_value();
    }

    // Runs work in one transaction: committed when it returns true, rolled back otherwise. Nested
    // calls join the outer transaction, which then commits only if every part succeeded.
    bool transaction(const std::function<bool()>& work);

    // Removes every row and restarts the record IDs: the state of a first start.
    bool clear();

private:
    Database(QString connectionName, QString filePath, LogSink log);
    bool prepareSchema(QString* error);
    QSqlDatabase connection() const;

    QString m_connectionName;
    QString m_filePath;
    LogSink m_log;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
};

}  // namespace devserver
