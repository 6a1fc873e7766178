/*
 * Passes a row's values to the shared row rules and turns the resulting enum into the strings QML
 * compares.
 */
#include "app/session/files/TransferRows.h"

#include "app/session/files/TransferRowRules.h"

namespace app {

QString TransferRows::title(bool received, const QString& path, const QString& to) const {
    return transferRowTitle(received, path, to);
}

QString TransferRows::part(bool received, double progress, bool failed, const QString& to) const {
    switch (transferRowPart(received, progress, failed, to)) {
        case TransferRowPart::Progress:
            return QStringLiteral("progress");
        case TransferRowPart::Failed:
            return QStringLiteral("failed");
        case TransferRowPart::Done:
            return QStringLiteral("done");
        case TransferRowPart::OpenButtons:
            return QStringLiteral("open");
    }
    // Every enumerator returns above; this covers a value outside the enum, so the function always
    // returns a string.
    return QStringLiteral("progress");
}

}  // namespace app
