/*
 * Builds per-user folder paths from the locations QStandardPaths reports; it creates no folder, so
 * a returned path may not exist yet.
 */
#include "app/core/platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace app {

QString appDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/com.telmora.dorvel/telmora_remote");
}

QString documentsDir() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt reports an undeterminable location as an empty string.
    return documents.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : documents;
}

}  // namespace app
