// Feedback and uploaded log files in the server's database, kept in the order they arrived.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "devserver/Database.h"

namespace devserver {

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

class ReportStore {
public:
    explicit ReportStore(Database& database) : m_database(database) {}

    bool addFeedback(const Feedback& feedback);
    QList<Feedback> feedback() const;
    bool addUpload(const UploadedLog& upload);
    QList<UploadedLog> uploads() const;

private:
    Database& m_database;
};

}  // namespace devserver
