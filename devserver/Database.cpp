/*
 * Owns one named SQLite connection, from opening the file and preparing its tables to closing it.
 * open() registers the connection, hands it to a Database and lets prepareSchema() check the
 * version and create the tables; after that, statements go through run(). Failures while opening
 * are returned as text, later ones are logged. run() and transaction() share a failure flag, so
 * one failed statement spoils the whole transaction around it, even if the caller ignores the
 * result.
 */
#include "devserver/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace devserver {

namespace {

// Column names are the record's own field names, so a row reads back into the same JSON keys.
// AUTOINCREMENT: an ID is never handed out twice, even after its row was deleted.
const char* const kSchema[] = {
    R"(CREATE TABLE IF NOT EXISTS accounts (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        uuid TEXT NOT NULL,
        createdAt TEXT NOT NULL,
        updatedAt TEXT NOT NULL,
        userName TEXT NOT NULL UNIQUE,
        nickName TEXT, headerImg TEXT, email TEXT,
        authorityId INTEGER NOT NULL,
        enable INTEGER NOT NULL,
        passwordSalt BLOB NOT NULL, passwordDigest BLOB NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS tokens (
        token TEXT PRIMARY KEY,
        accountId INTEGER NOT NULL REFERENCES accounts (ID) ON DELETE CASCADE))",
    R"(CREATE INDEX IF NOT EXISTS tokensByAccount ON tokens (accountId))",
    R"(CREATE TABLE IF NOT EXISTS devices (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        uuid TEXT NOT NULL UNIQUE,
        CreatedAt TEXT, UpdatedAt TEXT,
        connId TEXT NOT NULL UNIQUE,
        connPwd TEXT, connPwdOnce TEXT, cryptConnPwd TEXT,
        uid INTEGER,
        name TEXT, home TEXT, hostName TEXT, platform TEXT, systemVersion TEXT, brand TEXT,
        fingerprint TEXT, isPhysicalDevice INTEGER, lastConnectAt TEXT, status INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS deviceEntries (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        CreatedAt TEXT, UpdatedAt TEXT,
        uid INTEGER NOT NULL,
        deviceUUID TEXT, role TEXT, connId TEXT, connPwd TEXT, cryptConnPwd TEXT, name TEXT,
        lastConnAt TEXT, connTimes INTEGER NOT NULL))",
    R"(CREATE INDEX IF NOT EXISTS deviceEntriesByAccount ON deviceEntries (uid))",
    R"(CREATE TABLE IF NOT EXISTS useRecords (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        CreatedAt TEXT, UpdatedAt TEXT,
        uid INTEGER NOT NULL,
        fromConnId TEXT, toConnId TEXT, module TEXT, note TEXT, status INTEGER))",
    R"(CREATE INDEX IF NOT EXISTS useRecordsByAccount ON useRecords (uid))",
    R"(CREATE TABLE IF NOT EXISTS feedback (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        accountId INTEGER NOT NULL,
        content TEXT, email TEXT, phone TEXT, receivedAt TEXT))",
    R"(CREATE TABLE IF NOT EXISTS uploads (
        ID INTEGER PRIMARY KEY AUTOINCREMENT,
        accountId INTEGER NOT NULL,
        connId TEXT, fileName TEXT, content BLOB, receivedAt TEXT))",
    R"(CREATE TABLE IF NOT EXISTS upgradeOffer (
        ID INTEGER PRIMARY KEY CHECK (ID = 1),
        record TEXT NOT NULL,
        offerToAll INTEGER NOT NULL))",
};

// Emptied by a reset; tokens go with their accounts.
const char* const kTables[] = {"accounts", "devices", "deviceEntries", "useRecords",
                               "feedback", "uploads", "upgradeOffer"};

// Collapses the line breaks and indentation of a statement, so that a log entry stays on one short
// line.
QString firstLine(const QString& sql) {
    return sql.simplified().left(60);
}

}  // namespace

// The connection must already be registered under connectionName; from here on the destructor is
// responsible for removing it.
Database::Database(QString connectionName, QString filePath, LogSink log)
    : m_connectionName(std::move(connectionName)),
      m_filePath(std::move(filePath)),
      m_log(std::move(log)) {}

// The inner scope destroys the local handle before removeDatabase(), which expects that nobody
// uses the connection any more. For the same reason queries obtained from run() must be gone
// before the Database is.
Database::~Database() {
    {
        QSqlDatabase db = connection();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Looks the connection up by name each time instead of keeping a handle as a member, which would
// still be alive at removal. The false means that a closed connection is not reopened by the
// lookup.
QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(m_connectionName, false);
}

// Checks the folder and the driver before it registers a connection, so those early returns have
// nothing to remove. An empty dataDir skips the folder steps and leaves filePath empty, which
// selects the in-memory database below.
std::unique_ptr<Database> Database::open(const QString& dataDir, LogSink log, QString* error) {
    QString filePath;
    if (!dataDir.isEmpty()) {
        const QFileInfo folder(dataDir);
        if ((folder.exists() && !folder.isDir()) || !QDir().mkpath(dataDir)) {
            *error = QStringLiteral(
                         "cannot use %1 as the data folder (not a folder, or it cannot "
                         "be created)")
                         .arg(dataDir);
            return nullptr;
        }
        filePath = QDir(dataDir).absoluteFilePath(QLatin1String(kFileName));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        *error = QStringLiteral("the Qt SQLite driver is missing (Debian: libqt6sql6-sqlite)");
        return nullptr;
    }
    // A connection of its own: several servers may live in one process (tests).
    const QString name =
        QStringLiteral("devserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool opened = false;
    QString openError;
    {
        // No handle may outlive this scope: the Database removes the connection when it goes.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(filePath.isEmpty() ? QStringLiteral(":memory:") : filePath);
        opened = db.open();
        // Copied out as text because the handle that knows the error ends with this scope.
        openError = db.lastError().text();
    }
    // Built even when opening failed: its destructor then removes the registered connection on
    // every return below.
    std::unique_ptr<Database> database(new Database(name, filePath, std::move(log)));
    const QString where = filePath.isEmpty() ? QStringLiteral("the in-memory database") : filePath;
    if (!opened) {
        *error = QStringLiteral("cannot open %1: %2").arg(where, openError);
        return nullptr;
    }
    if (!database->prepareSchema(error)) {
        *error = QStringLiteral("cannot use %1: %2").arg(where, *error);
        return nullptr;
    }
    return database;
}

// Runs its statements directly instead of through run(), so that a failure reaches the caller in
// *error and not the log. The one query object is reused, and each exec() drops the result before
// it.
bool Database::prepareSchema(QString* error) {
    QSqlQuery query(connection());
    const auto runRaw = [&](const QString& sql) {
        if (!query.exec(sql)) {
            *error = query.lastError().text();
            return false;
        }
        return true;
    };
    // The first read of the file: a file that is not a database fails here.
    if (!runRaw(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        return false;
    }
    // A new database reports 0 and passes, as does the current version 1; a file marked 2 is
    // refused before anything is written to it.
    const int version = query.value(0).toInt();
    if (version > kSchemaVersion) {
        *error = QStringLiteral("written by a newer devserver (schema %1, this one knows %2)")
                     .arg(version)
                     .arg(kSchemaVersion);
        return false;
    }
    // WAL: a write is one append, and a killed server loses no committed change. NORMAL syncs
    // only at checkpoints: a power cut may lose the last changes of a development server, but no
    // request waits for the disk.
    if (!runRaw(QStringLiteral("PRAGMA journal_mode = WAL")) ||
        !runRaw(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
        !runRaw(QStringLiteral("PRAGMA foreign_keys = ON")) ||
        !runRaw(QStringLiteral("PRAGMA busy_timeout = 5000"))) {
        return false;
    }
    // Writing the version on every start also proves that the file is writable.
    return transaction([&] {
        for (const char* statement : kSchema) {
            if (!runRaw(QLatin1String(statement))) {
                return false;
            }
        }
        return runRaw(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    });
}

std::optional<QSqlQuery> Database::run(const QString& sql, const QVariantList& values) {
    QSqlQuery query(connection());
    // Rows are not cached, so callers can only step forward with next(). This has to be set before
    // the query is executed.
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    ok = ok && query.exec();
    if (!ok) {
        m_log(QStringLiteral("database error in \"%1\": %2")
                  .arg(firstLine(sql), query.lastError().text()));
        // Set outside a transaction too, where it does no harm: the next outermost transaction()
        // clears it before its work starts.
        m_transactionFailed = true;
        return std::nullopt;
    }
    return query;
}

// Only the outermost call talks to SQLite; nested calls just count the depth. If a nested part
// returns false but the outer work goes on and returns true, the flag still forces a rollback and
// the outer call returns false.
bool Database::transaction(const std::function<bool()>& work) {
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        const bool ok = work();
        --m_transactionDepth;
        // A failed nested part is not undone at once: its writes stay visible to the outer work
        // until the outermost call rolls back.
        m_transactionFailed = m_transactionFailed || !ok;
        return ok;
    }
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        m_log(QStringLiteral("database error at the start of a transaction: %1")
                  .arg(db.lastError().text()));
        // The work has not run at all in this case.
        return false;
    }
    m_transactionDepth = 1;
    m_transactionFailed = false;
    // work() must be evaluated first, because the statements in it are what set the flag.
    const bool ok = work() && !m_transactionFailed;
    m_transactionDepth = 0;
    if (ok && db.commit()) {
        return true;
    }
    // If ok is still true here, the commit itself failed, which nothing has logged yet.
    if (ok) {
        m_log(QStringLiteral("database error at commit: %1").arg(db.lastError().text()));
    }
    // Also needed after a failed commit, which can leave the transaction open.
    db.rollback();
    return false;
}

// Deletes rows but keeps the tables. The token rows disappear through ON DELETE CASCADE, which
// works only because prepareSchema() switched foreign_keys on. If one delete fails, all of them
// are rolled back.
bool Database::clear() {
    return transaction([this] {
        for (const char* table : kTables) {
            if (!exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)))) {
                return false;
            }
        }
        // SQLite keeps the AUTOINCREMENT counters in this table; with them gone, the next account
        // gets ID 1 again.
        return exec(QStringLiteral("DELETE FROM sqlite_sequence"));
    });
}

}  // namespace devserver
