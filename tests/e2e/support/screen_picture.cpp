/*
 * Runs the snapshot program against a display, has it write a PNG into a temporary folder and
 * loads that file.
 */
#include "tests/e2e/support/screen_picture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace e2e {

std::optional<QImage> screenPicture(const QString& display) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return std::nullopt;
    }
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    QProcess snapshot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    snapshot.setProcessEnvironment(environment);
    snapshot.start(QStringLiteral(TM_E2E_SNAPSHOT_PATH), {file});
    if (!snapshot.waitForFinished(20000) || snapshot.exitStatus() != QProcess::NormalExit ||
        snapshot.exitCode() != 0) {
        return std::nullopt;
    }
    // The pixels are loaded here, so the image outlives the folder, which is removed on return; a
    // missing or unreadable file gives a null image.
    QImage image(file);
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

}  // namespace e2e
