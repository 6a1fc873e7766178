/*
 * Maps a power, restart or lock action to a command line and runs such a line as a child process,
 * collecting its exit code and output. A platform without a command for the action yields nothing.
 */
#include "app/session/host/SystemCommands.h"

#include <qcoro/qcoroprocess.h>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

namespace app {

std::optional<QString> systemCommandLine(SystemAction action, const std::string& platform) {
    const bool onLinux = platform == "linux";
    const bool onWindows = platform == "windows";
    switch (action) {
        case SystemAction::PowerOff:
            if (onLinux) {
                return QStringLiteral("poweroff");
            }
            if (onWindows) {
                return QStringLiteral("shutdown /s /t 3");
            }
            break;
        case SystemAction::Reboot:
            if (onLinux) {
                return QStringLiteral("reboot");
            }
            if (onWindows) {
                return QStringLiteral("shutdown /r /t 0");
            }
            break;
        case SystemAction::Lock:
            if (onWindows) {
                return QStringLiteral("rundll32.exe user32.dll LockWorkStation");
            }
            break;
    }
    return std::nullopt;
}

QCoro::Task<ProcessResult> SystemProcessRunner::run(QString commandLine) {
    // Only quotes and spaces are interpreted; no shell runs, so pipes and variables reach the
    // program as plain text.
    const QStringList parts = QProcess::splitCommand(commandLine);
    ProcessResult result;
    if (parts.isEmpty()) {
        co_return result;
    }
    // A program that is not there is reported at once (waiting for its start would only time out).
    if (QStandardPaths::findExecutable(parts.first()).isEmpty()) {
        result.output = QStringLiteral("no such program: %1").arg(parts.first());
        co_return result;
    }
    auto process = std::make_unique<QProcess>();
    // Error output is merged in, so result.output also carries the program's complaints.
    process->setProcessChannelMode(QProcess::MergedChannels);
    co_await qCoro(process.get()).start(parts.first(), parts.mid(1));
    // A quick program may already have finished here, so NotRunning alone does not mean that the
    // start failed.
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart) {
        result.output = process->errorString();
        co_return result;
    }
    result.started = true;
    // -1 means no time limit: the task stays suspended until the program ends.
    co_await qCoro(process.get()).waitForFinished(-1);
    // After a crash exitCode() means nothing, so -1 stands in and succeeded() is false.
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.output = QString::fromLocal8Bit(process->readAll());
    co_return result;
}

}  // namespace app
