/*
 * Writes feedback and uploaded logs with one INSERT each and reads them back as whole lists in ID
 * order. The column lists in the SQL follow the member order of the structs, and both directions
 * depend on that.
 */
#include "devserver/ReportStore.h"

namespace devserver {

bool ReportStore::addFeedback(const Feedback& feedback) {
    return m_database.exec(
        QStringLiteral("INSERT INTO feedback (accountId, content, email, phone, receivedAt) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {feedback.accountId, feedback.content, feedback.email, feedback.phone,
         feedback.receivedAt});
}

QList<Feedback> ReportStore::feedback() const {
    QList<Feedback> all;
    auto query = m_database.run(QStringLiteral(
        "SELECT accountId, content, email, phone, receivedAt FROM feedback ORDER BY ID"));
    // A failed query skips the loop, so the caller gets an empty list, just as for an empty table.
    while (query && query->next()) {
        // Members are filled by position. Swapping email and phone in the SELECT would still
        // compile, since both are QString, and would mix up their values.
        all.append(Feedback{query->value(0).toLongLong(), query->value(1).toString(),
                            query->value(2).toString(), query->value(3).toString(),
                            query->value(4).toString()});
    }
    return all;
}

// The content is bound as a QByteArray and uploads reads it with toByteArray, so the log's bytes
// pass through no text decoding here.
bool ReportStore::addUpload(const UploadedLog& upload) {
    return m_database.exec(
        QStringLiteral("INSERT INTO uploads (accountId, connId, fileName, content, receivedAt) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {upload.accountId, upload.connId, upload.fileName, upload.content, upload.receivedAt});
}

QList<UploadedLog> ReportStore::uploads() const {
    QList<UploadedLog> all;
    auto query = m_database.run(QStringLiteral(
        "SELECT accountId, connId, fileName, content, receivedAt FROM uploads ORDER BY ID"));
    while (query && query->next()) {
        all.append(UploadedLog{query->value(0).toLongLong(), query->value(1).toString(),
                               query->value(2).toString(), query->value(3).toByteArray(),
                               query->value(4).toString()});
    }
    return all;
}

}  // namespace devserver
