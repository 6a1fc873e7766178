// What the app reports to the service: use records, feedback and uploaded log files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>

#include "devserver/HttpRequest.h"
#include "devserver/Json.h"

namespace devserver {

class RecordService {
public:
    struct UploadedLog {
        qint64 accountId = 0;
        QString connId;
        QString fileName;
        QByteArray content;
        QString receivedAt;
    };

    struct Feedback {
        qint64 accountId = 0;
        QString content;
        QString email;
        QString phone;
        QString receivedAt;
    };

    // "/useRecord/createMyUseRecord": body a use record; the server sets ID, times and "uid".
    Json createUseRecord(qint64 accountId, const Json& body);
    // "/useRecord/getMyUseRecordList": the account's records, newest first, as a paged list.
    Json listUseRecords(qint64 accountId, int page, int pageSize) const;
    // "/base/createFeedbackByApp" {content, email, phone}.
    Json createFeedback(qint64 accountId, const Json& body);
    // "/base/uploadLogs": a multipart form with the fields "connId" and "file".
    Json uploadLog(qint64 accountId, const HttpRequest& request);

    const QList<UploadedLog>& uploads() const { return m_uploads; }
    const QList<Feedback>& feedback() const { return m_feedback; }

    // Drops an account's use records (the account was deleted).
    void removeAccount(qint64 accountId);

private:
    std::map<qint64, Json> m_useRecords;  // by ID
    qint64 m_nextUseRecordId = 1;
    QList<UploadedLog> m_uploads;
    QList<Feedback> m_feedback;
};

}  // namespace devserver
