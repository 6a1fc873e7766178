// The transfers this side started or serves, as the file manager shows them, and the counter
// their ids come from.
#pragma once

#include <qqmlintegration.h>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <chrono>

#include "app/core/json/Json.h"
#include "app/session/files/browse/FileEntry.h"
#include "app/session/files/browse/FileEnums.h"
#include "app/session/files/browse/ReplyWaiter.h"

namespace app {

struct TransferJob {
    Q_GADGET
    QML_VALUE_TYPE(transferJob)
    Q_PROPERTY(app::FileEnums::JobState state MEMBER state)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(double speed MEMBER speed)
    Q_PROPERTY(qint64 size MEMBER size)

public:
    JobState state = JobState::None;
    qint64 id = 0;
    double speed = 0.0;  // bytes per second
    qint64 size = 0;     // bytes

    friend bool operator==(const TransferJob&, const TransferJob&) = default;
};

// Job ids for the whole run of the app: unique on this device only (the peer counts its own).
// The first id is 1.
class TransferIdCounter {
public:
    qint64 next() { return ++value_; }

private:
    qint64 value_ = 0;
};

class TransferJobList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the file transfer manager")
    Q_PROPERTY(QVariantList jobs READ jobValues NOTIFY jobsChanged)
    Q_PROPERTY(int count READ count NOTIFY jobsChanged)

public:
    explicit TransferJobList(TransferIdCounter& ids,
                             std::chrono::milliseconds replyTimeout = std::chrono::seconds(5),
                             QObject* parent = nullptr);

    const QList<TransferJob>& jobs() const { return jobs_; }
    QVariantList jobValues() const;
    int count() const { return int(jobs_.size()); }
    ReplyWaiter& replyWaiter() { return waiter_; }

    // A new job in progress for the entry's size; returns its id.
    qint64 addJob(const FileEntry& entry);
    // The index of the first job with that id, or -1.
    int indexOfJob(qint64 id) const;
    // {"id", "file_num"}: that job is done. False (and nothing changes) for a malformed report or
    // an id no job has.
    bool markJobDone(const Json& data);
    // The transfer of a job in progress broke off; false when no such job is in progress.
    bool markJobFailed(qint64 id);
    // {"id", "file_num", "speed", "finished_size"}: the job's speed. False (and nothing changes)
    // for a malformed report or an id no job has.
    bool tryUpdateJobProgress(const Json& data);
    // The file manager's status card lets the user clear the list; transfers go on.
    Q_INVOKABLE void clearJobs();

signals:
    void jobsChanged();

private:
    TransferIdCounter& ids_;
    QList<TransferJob> jobs_;
    ReplyWaiter waiter_;
};

}  // namespace app
