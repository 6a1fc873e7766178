// A helper program run on one of the test's displays (the X11 probe, the pattern clock, the
// pattern reader), with its output collected for the test to wait on.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace e2e {

class DisplayProgram {
public:
    DisplayProgram(const QString& program, const QStringList& arguments, const QString& display);
    ~DisplayProgram();

    bool running() const { return process_.state() == QProcess::Running; }
    // Waits until the output holds the text; false when time is up or the program ended.
    bool waitForOutput(const QString& text, int timeoutMs = 20000);
    // Waits for the program to end; its exit code, or nothing when it still runs.
    std::optional<int> waitForExit(int timeoutMs);
    QString output() const { return QString::fromUtf8(output_); }

private:
    QProcess process_;
    QByteArray output_;
};

}  // namespace e2e
