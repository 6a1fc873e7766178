/*
 * Keeps the list of transfers that the file manager shows and moves each job's state and speed on
 * as reports come in. A job enters through addJob() with an id from the shared counter, and later
 * calls find it again by that id. Reports are JSON whose fields are checked before a job is
 * touched, and each change to the list is followed by jobsChanged().
 */
#include "app/session/files/browse/TransferJobList.h"

#include "app/core/logging/AppLog.h"

namespace app {

TransferJobList::TransferJobList(TransferIdCounter& ids, std::chrono::milliseconds replyTimeout,
                                 QObject* parent)
    : QObject(parent), ids_(ids), waiter_(replyTimeout) {}

QVariantList TransferJobList::jobValues() const {
    QVariantList values;
    values.reserve(jobs_.size());
    for (const TransferJob& job : jobs_) {
        values.append(QVariant::fromValue(job));
    }
    return values;
}

qint64 TransferJobList::addJob(const FileEntry& entry) {
    const qint64 id = ids_.next();
    jobs_.append(TransferJob{JobState::InProgress, id, 0.0, entry.size});
    emit jobsChanged();
    return id;
}

int TransferJobList::indexOfJob(qint64 id) const {
    for (int i = 0; i < jobs_.size(); ++i) {
        if (jobs_[i].id == id) {
            return i;
        }
    }
    return -1;
}

// file_num is only checked for being there as an integer: {"id": 3, "file_num": 0} marks job 3
// done, while {"id": 3} alone is logged and refused.
bool TransferJobList::markJobDone(const Json& data) {
    const JsonRead<qint64> id = readInteger(data, "id");
    const JsonRead<qint64> fileNum = readInteger(data, "file_num");
    if (!id || !fileNum) {
        AppLog::logger().error("markJobDone: {}, evt: {}",
                               (id ? fileNum.error : id.error).toStdString(), jsonForLog(data));
        return false;
    }
    const int index = indexOfJob(*id.value);
    if (index < 0) {
        return false;
    }
    jobs_[index].state = JobState::Done;
    emit jobsChanged();
    return true;
}

bool TransferJobList::markJobFailed(qint64 id) {
    const int index = indexOfJob(id);
    // Only a running job can fail, so a late break-off does not turn a Done job into Failed.
    if (index < 0 || jobs_[index].state != JobState::InProgress) {
        return false;
    }
    jobs_[index].state = JobState::Failed;
    emit jobsChanged();
    return true;
}

bool TransferJobList::tryUpdateJobProgress(const Json& data) {
    const JsonRead<qint64> id = readInteger(data, "id");
    if (!id) {
        AppLog::logger().error("{}", id.error.toStdString());
        AppLog::logger().error("Failed to tryUpdateJobProgress, evt: {}", jsonForLog(data));
        return false;
    }
    // The job is looked up before the other fields are read, so a report for an unknown id returns
    // false without a log line.
    const int index = indexOfJob(*id.value);
    if (index < 0) {
        return false;
    }
    const JsonRead<qint64> fileNum = readInteger(data, "file_num");
    const JsonRead<double> speed = readNumber(data, "speed");
    const JsonRead<qint64> finishedSize = readInteger(data, "finished_size");
    const QString error = !fileNum        ? fileNum.error
                          : !speed        ? speed.error
                          : !finishedSize ? finishedSize.error
                                          : QString();
    if (!error.isEmpty()) {
        AppLog::logger().error("{}", error.toStdString());
        AppLog::logger().error("Failed to tryUpdateJobProgress, evt: {}", jsonForLog(data));
        return false;
    }
    jobs_[index].speed = *speed.value;
    AppLog::logger().info("update job {} with {}", *id.value, jsonForLog(data));
    emit jobsChanged();
    return true;
}

// The id counter is not reset, so a late report for a cleared job finds no index and cannot hit a
// newer job.
void TransferJobList::clearJobs() {
    if (jobs_.isEmpty()) {
        return;
    }
    jobs_.clear();
    emit jobsChanged();
}

}  // namespace app
