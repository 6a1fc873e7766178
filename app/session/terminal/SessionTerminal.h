// The controlling side's remote shell: the terminal that shows the host's shell output and the
// input typed or pasted into it, which goes to the host once the shell was asked for. The
// terminal outlives the sessions: its screen and scroll-back stay when the layer closes.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "app/core/json/Json.h"
#include "app/session/terminal/TerminalController.h"
#include "app/session/terminal/TerminalModel.h"

namespace app {

// Every link is required except the clipboard (the system's when empty).
struct SessionTerminalLinks {
    // The data of a "shell"/"shell" command to the host.
    std::function<void(const Json& data)> sendShellInput;
    // The "platform" of the peer's device record ("" while unknown).
    std::function<std::string()> peerPlatform;
    TerminalClipboard clipboard;
};

class SessionTerminal : public QObject {
    Q_OBJECT
public:
    explicit SessionTerminal(SessionTerminalLinks links, QObject* parent = nullptr);

    TerminalModel* terminal() { return &terminal_; }
    TerminalController* terminalController() { return &controller_; }

    // From now on what the terminal sends goes to the host; a second call changes nothing.
    void attachTerminalInput();
    void sendTerminalInput(const QString& text);
    // The data of a "terminalInfo" command: the shell's output; anything else is dropped.
    void receiveOutput(const Json& data);

private:
    SessionTerminalLinks links_;
    TerminalModel terminal_;
    TerminalController controller_;
    bool attached_ = false;
};

}  // namespace app
