// What the app reports to the service: use records, feedback and uploaded log files, all kept in
// the database.
#pragma once

#include <QList>
#include <QString>

#include "devserver/Database.h"
#include "devserver/HttpRequest.h"
#include "devserver/Json.h"
#include "devserver/RecordTable.h"
#include "devserver/ReportStore.h"

namespace devserver {

class RecordService {
public:
    using UploadedLog = devserver::UploadedLog;
    using Feedback = devserver::Feedback;

    explicit RecordService(Database& database);

    // "/useRecord/createMyUseRecord": body a use record; the server sets ID, times and "uid".
    Json createUseRecord(qint64 accountId, const Json& body);
    // "/useRecord/getMyUseRecordList": the account's records, newest first, as a paged list.
    Json listUseRecords(qint64 accountId, int page, int pageSize) const;
    // "/base/createFeedbackByApp" {content, email, phone}.
    Json createFeedback(qint64 accountId, const Json& body);
    // "/base/uploadLogs": a multipart form with the fields "connId" and "file".
    Json uploadLog(qint64 accountId, const HttpRequest& request);

    QList<UploadedLog> uploads() const { return m_reports.uploads(); }
    QList<Feedback> feedback() const { return m_reports.feedback(); }

    // Drops an account's use records (the account was deleted); false when the database failed.
    bool removeAccount(qint64 accountId);

private:
    RecordTable m_useRecords;
    ReportStore m_reports;
};

}  // namespace devserver
