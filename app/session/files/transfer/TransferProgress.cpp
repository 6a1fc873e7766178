#include "app/session/files/transfer/TransferProgress.h"

namespace app {

TransferProgress::TransferProgress(qint64 jobId, qint64 fileSize, bool quickSend, qint64 startMs)
    : jobId_(jobId), fileSize_(fileSize), quickSend_(quickSend), lastMs_(startMs) {}

TransferProgressDecision TransferProgress::chunkArrived(qint64 received, qint64 total,
                                                        qint64 nowMs) {
    // An empty file has nothing to show until it is complete.
    const double progress =
        total > 0 ? static_cast<double>(received) / static_cast<double>(total) : 0.0;
    // A chunk is never the end of the file: only completed() reports the whole.
    return update(qMin(progress, 0.9999), received, nowMs);
}

TransferProgressDecision TransferProgress::completed(qint64 total, qint64 nowMs) {
    TransferProgressDecision decision = update(1.0, total, nowMs);
    if (!quickSend_) {
        decision.doneCommand = Json{{"id", jobId_}, {"totalSize", fileSize_}, {"file_num", 1}};
    }
    return decision;
}

TransferProgressDecision TransferProgress::update(double progress, qint64 received, qint64 nowMs) {
    TransferProgressDecision decision;
    decision.progress = progress;
    const QString key = QString::number(progress * 100.0, 'f', 2);
    if (key == lastKey_) {
        return decision;
    }
    const double elapsed = static_cast<double>(nowMs - lastMs_) / 1000.0;
    if (elapsed <= 0.0) {
        // Nothing is kept, so the next call tries again.
        return decision;
    }
    const double speed = static_cast<double>(received - lastBytes_) / elapsed;
    lastBytes_ = received;
    lastMs_ = nowMs;
    lastKey_ = key;
    if (!quickSend_) {
        decision.progressCommand =
            Json{{"id", jobId_}, {"finished_size", fileSize_}, {"file_num", 1}, {"speed", speed}};
    }
    return decision;
}

}  // namespace app
