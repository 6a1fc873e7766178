/*
 * Runs the e2e_clipboard helper against a given X display: reading takes one short-lived process
 * per call, while owning a text keeps a second process running as its server.
 */
#include "tests/e2e/support/clipboard.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace e2e {

std::optional<QString> clipboardText(const QString& display) {
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(TM_E2E_CLIPBOARD_PATH), {QStringLiteral("get")});
    // A helper that cannot start, hangs, crashes or reports failure yields nothing, while an empty
    // clipboard still yields an empty string.
    if (!helper.waitForFinished(20000) || helper.exitStatus() != QProcess::NormalExit ||
        helper.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(helper.readAllStandardOutput());
}

ClipboardOwner::ClipboardOwner(const QString& display, const QString& text)
    : program_(QStringLiteral(TM_E2E_CLIPBOARD_PATH), {QStringLiteral("set"), text}, display) {}

}  // namespace e2e
