#include "app/session/terminal/SessionTerminal.h"

#include "app/core/json/JsonFields.h"
#include "app/core/logging/AppLog.h"
#include "app/session/terminal/TerminalInputRules.h"

namespace app {

SessionTerminal::SessionTerminal(SessionTerminalLinks links, QObject* parent)
    : QObject(parent),
      links_(std::move(links)),
      controller_(terminal_,
                  links_.clipboard.text ? links_.clipboard : TerminalClipboard::system()) {}

void SessionTerminal::attachTerminalInput() {
    AppLog::logger().debug("startShell");
    if (attached_) {
        return;
    }
    attached_ = true;
    connect(&terminal_, &TerminalModel::output, this,
            [this](const QString& text) { sendTerminalInput(text); });
}

void SessionTerminal::sendTerminalInput(const QString& text) {
    const QString input = shellInputForPeer(text, links_.peerPlatform());
    links_.sendShellInput(Json{{"shell", input.toStdString()}});
}

void SessionTerminal::receiveOutput(const Json& data) {
    if (const std::optional<QString> text = textField(data, "info")) {
        terminal_.write(*text);
    }
}

}  // namespace app
