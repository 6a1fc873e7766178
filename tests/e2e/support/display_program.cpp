#include "tests/e2e/support/display_program.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace e2e {

DisplayProgram::DisplayProgram(const QString& program, const QStringList& arguments,
                               const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, arguments);
    process_.waitForStarted(10000);
}

DisplayProgram::~DisplayProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool DisplayProgram::waitForOutput(const QString& text, int timeoutMs) {
    const QByteArray wanted = text.toUtf8();
    QDeadlineTimer deadline(timeoutMs);
    while (!output_.contains(wanted)) {
        if (deadline.hasExpired()) {
            return false;
        }
        if (process_.state() == QProcess::NotRunning) {
            output_ += process_.readAll();
            return output_.contains(wanted);
        }
        process_.waitForReadyRead(100);
        output_ += process_.readAll();
    }
    return true;
}

std::optional<int> DisplayProgram::waitForExit(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs)) {
        output_ += process_.readAll();
        return std::nullopt;
    }
    output_ += process_.readAll();
    return process_.exitCode();
}

}  // namespace e2e
