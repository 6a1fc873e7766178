// The host's power, restart and lock commands: the command line per platform, and the runner
// that starts it (a fake one in tests: a test never powers a machine off).
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>
#include <string>

namespace app {

enum class SystemAction { PowerOff, Reboot, Lock };

// The command line for the platform ("linux", "windows", ...); nothing where the action has none.
std::optional<QString> systemCommandLine(SystemAction action, const std::string& platform);

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    QString output;
    bool succeeded() const { return started && exitCode == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Splits the line into program and arguments as a shell would, runs it and waits for it.
    virtual QCoro::Task<ProcessResult> run(QString commandLine) = 0;
};

// Runs real programs.
class SystemProcessRunner : public ProcessRunner {
public:
    QCoro::Task<ProcessResult> run(QString commandLine) override;
};

}  // namespace app
