// What the receiving side reports as a file arrives: the fraction for its transfer record and,
// for a transfer that is not a quick send, the "sendFileProgress" and "sendFileDone" commands for
// the peer (which are also applied to this device's job list). Pure state: the caller passes the
// time and sends what the decisions hold.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "app/core/json/Json.h"

namespace app {

struct TransferProgressDecision {
    double progress = 0.0;  // received / total, for the transfer record
    // "sendFileProgress" data {"id","finished_size","file_num","speed"}, when one is due.
    std::optional<Json> progressCommand;
    // "sendFileDone" data {"id","totalSize","file_num"}, once the file is in place.
    std::optional<Json> doneCommand;
};

class TransferProgress {
public:
    // startMs: when the channel was accepted (milliseconds since the epoch, or any monotonic
    // clock the later calls use too).
    TransferProgress(qint64 jobId, qint64 fileSize, bool quickSend, qint64 startMs);

    // A chunk starting at `received` arrived for a file of `total` bytes.
    TransferProgressDecision chunkArrived(qint64 received, qint64 total, qint64 nowMs);
    // The file is complete and moved into place.
    TransferProgressDecision completed(qint64 total, qint64 nowMs);

    // "0.00" to "100.00": a progress command goes out only when this changes.
    const QString& lastKey() const { return lastKey_; }

private:
    TransferProgressDecision update(double progress, qint64 received, qint64 nowMs);

    qint64 jobId_;
    qint64 fileSize_;
    bool quickSend_;
    QString lastKey_;
    qint64 lastBytes_ = 0;
    qint64 lastMs_;
};

}  // namespace app
