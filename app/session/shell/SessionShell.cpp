/*
 * Ties one shell process to a session: what the process prints goes out as "terminalInfo" commands
 * through the links, and the controller's input goes into the process. pty_ is the state that the
 * methods share, and null means that no shell runs. It is filled only after a start has succeeded,
 * so a failed start leaves it null.
 */
#include "app/session/shell/SessionShell.h"

#include "app/core/logging/AppLog.h"
#include "app/session/shell/ShellRules.h"

namespace app {

namespace {

// Keeps an unset SHELL (no value) apart from one set to an empty text.
std::optional<QString> shellVariable() {
    if (!qEnvironmentVariableIsSet("SHELL")) {
        return std::nullopt;
    }
    return qEnvironmentVariable("SHELL");
}

}  // namespace

SessionShell::SessionShell(SessionShellLinks links, QObject* parent)
    : QObject(parent), links_(std::move(links)) {}

// Destroying pty_ also ends a running shell, because the ShellProcess destructor calls stop().
SessionShell::~SessionShell() = default;

void SessionShell::startShellServer() {
    AppLog::logger().debug("startShellServer");
    // Only the newest shell is reachable: an older one would run on unseen.
    endSession();
    const QString program = chooseShell(links_.platform, shellVariable());
    auto pty = std::make_unique<ShellProcess>();
    QString error;
    if (!pty->start(program, &error)) {
        AppLog::logger().error("the shell {} could not be started: {}", program.toStdString(),
                               error.toStdString());
        return;
    }
    // Taken before the move below empties the local pointer; the finished handler compares it with
    // pty_ so that it releases only its own process.
    ShellProcess* process = pty.get();
    connect(process, &ShellProcess::output, this,
            [this](const QString& chunk) { forwardShellOutput(chunk); });
    connect(process, &ShellProcess::finished, this, [this, process] {
        AppLog::logger().debug("the shell ended");
        if (pty_.get() == process) {
            // Not deleted inside its own signal.
            pty_.release()->deleteLater();
        }
    });
    pty_ = std::move(pty);
}

void SessionShell::writeInput(const QString& text) {
    if (!pty_) {
        AppLog::logger().debug("shell input dropped: no shell runs");
        return;
    }
    pty_->write(text.toUtf8());
}

void SessionShell::forwardShellOutput(const QString& chunk) {
    AppLog::logger().debug("send terminal: {} characters", chunk.size());
    // The link must be set, since calling an empty std::function throws.
    links_.sendShellCommand(QStringLiteral("terminalInfo"), Json{{"info", chunk.toStdString()}});
}

// Does nothing without a shell, so it can be called before each start. A listener of the output
// signal may end up here: ShellProcess::takeOutput checks after each signal whether it still
// exists.
void SessionShell::endSession() {
    if (pty_) {
        pty_->stop();
        pty_.reset();
    }
}

}  // namespace app
