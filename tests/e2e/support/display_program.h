// A helper program run on one of the test's displays (the X11 probe, the pattern clock, the
// pattern reader), with its output collected for the test to wait on. The program is watched (see
// WatchedProcess): the helpers end with exit status 0 on SIGTERM.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "tests/e2e/support/watched_process.h"

namespace e2e {

class DisplayProgram {
public:
    DisplayProgram(const QString& program, const QStringList& arguments, const QString& display);

    bool running() { return process_.running(); }
    // Waits until the output holds the text; false when time is up or the program ended.
    bool waitForOutput(const QString& text, int timeoutMs = 20000);
    // Waits for the program to end by itself; its exit code, or nothing when it still runs.
    std::optional<int> waitForExit(int timeoutMs) { return process_.waitForExit(timeoutMs); }
    QString output() const { return QString::fromUtf8(process_.output()); }

private:
    WatchedProcess process_;
};

}  // namespace e2e
