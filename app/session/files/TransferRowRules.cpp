/*
 * Derives a transfer row's title and lower part purely from its arguments, keeping no state.
 */
#include "app/session/files/TransferRowRules.h"

#include "app/session/files/browse/FilePathRules.h"

namespace app {

QString transferRowTitle(bool received, const QString& path, const QString& to) {
    return received ? to : lastPathComponent(localPathStyle(), path);
}

TransferRowPart transferRowPart(bool received, double progress, bool failed, const QString& to) {
    if (failed) {
        return TransferRowPart::Failed;
    }
    // Failure was ruled out above; 0.99 still shows the bar, 1.0 moves on.
    if (progress < 1.0) {
        return TransferRowPart::Progress;
    }
    return received && !to.isEmpty() ? TransferRowPart::OpenButtons : TransferRowPart::Done;
}

}  // namespace app
