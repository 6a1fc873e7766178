// The host's remote shell of a session: starts a shell on the controller's request, forwards
// its output to the controller and writes the controller's input to it. One shell at a time:
// a new start ends the earlier shell, and the end of the session ends the shell.
//
// What the shell prints and what the controller types are private: the logs get byte counts.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/core/json/Json.h"
#include "app/session/shell/ShellProcess.h"

namespace app {

struct SessionShellLinks {
    // This device's platform name, for the choice of shell.
    std::string platform;
    // Sends one command of the type "shell" to the peer.
    std::function<void(const QString& cmd, const Json& data)> sendShellCommand;
};

class SessionShell : public QObject {
    Q_OBJECT

public:
    explicit SessionShell(SessionShellLinks links, QObject* parent = nullptr);
    ~SessionShell() override;

    // Starts a shell in place of any earlier one; when it cannot be started there is none.
    void startShellServer();
    // The controller's input, written to the shell as UTF-8; dropped while no shell runs.
    void writeInput(const QString& text);
    // Sends one piece of the shell's output to the controller.
    void forwardShellOutput(const QString& chunk);
    // The session ends: the shell is killed and reaped.
    void endSession();

    // The running shell, or none.
    const ShellProcess* pty() const { return pty_.get(); }

private:
    SessionShellLinks links_;
    std::unique_ptr<ShellProcess> pty_;
};

}  // namespace app
