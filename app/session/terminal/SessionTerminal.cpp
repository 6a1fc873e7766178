/*
 * Joins a terminal model to the session's links: shell output from the host is written into the
 * model, and what the model emits is sent back as shell input. Output can be shown before
 * attachTerminalInput, but the model's own answers and keys reach the host only after it.
 */
#include "app/session/terminal/SessionTerminal.h"

#include "app/core/logging/AppLog.h"
#include "app/session/terminal/TerminalInputRules.h"

namespace app {

// The controller takes terminal_ and links_, so both must stay declared before it. Without a text
// function the whole clipboard is replaced, setText included.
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
    // A second connection would send every key twice.
    attached_ = true;
    connect(&terminal_, &TerminalModel::output, this,
            [this](const QString& text) { sendTerminalInput(text); });
}

void SessionTerminal::sendTerminalInput(const QString& text) {
    const QString input = shellInputForPeer(text, links_.peerPlatform());
    links_.sendShellInput(Json{{"shell", input.toStdString()}});
}

void SessionTerminal::receiveOutput(const Json& data) {
    // The text goes to the terminal as the UTF-8 it came in.
    if (data.is_object()) {
        if (const auto info = data.find("info"); info != data.end() && info->is_string()) {
            const std::string& text = info->get_ref<const std::string&>();
            terminal_.write(QByteArray(text.data(), qsizetype(text.size())));
        }
    }
}

}  // namespace app
