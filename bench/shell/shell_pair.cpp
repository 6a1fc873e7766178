/*
 * Runs a host and a controller in one process and carries the shell's commands between them. The
 * constructor wires the dispatchers, the shell, the terminal and the view; connectAndShow then
 * wraps the channels and must succeed before requestShell, because send drops a command while
 * toPeer is empty. A typed key goes from terminal_ through controller_.toPeer to the host's
 * dispatcher and shell_->writeInput. Output comes back through host_.toPeer to the controller's
 * dispatcher, which counts it and hands it to terminal_. onMediaEvent fills toPeer and passes
 * channel events on while the event loop runs.
 */
#include "bench/shell/shell_pair.h"

#include <qcoro/qcorotask.h>

#include "app/session/commands/ChannelCommand.h"
#include "app/session/commands/CommandDispatcher.h"
#include "app/session/media/DataChannel.h"
#include "app/session/shell/SessionShell.h"
#include "app/session/terminal/SessionTerminal.h"
#include "app/session/terminal/TerminalView.h"
#include "plugins/media/media_channel.h"

namespace shellbench {

using app::Json;

namespace {

namespace event = app::media::event;

// Also the filter in onMediaEvent: a channel announced under another label never becomes toPeer,
// and connectAndShow would run into its timeout.
const QString kControlLabel = QStringLiteral("control");

// Not waited for, as the session sends its commands; a refused one is worth a line.
QCoro::Task<> sendText(std::shared_ptr<app::DataChannel> channel, QString text) {
    // channel and text are by-value parameters, so they live in the coroutine's frame and stay
    // valid after send has returned.
    const app::MediaReply sent = co_await channel->sendText(std::move(text));
    if (!sent) {
        qWarning("a command was not sent: %s", qPrintable(sent.error));
    }
}

}  // namespace

ShellPair::ShellPair(QSize windowSize)
    : media_(&messenger_, nullptr), pair_(messenger_), hostPermission_(Json{{"allowShell", true}}) {
    const auto sendNoCommand = [](const QString&, const QString&, const Json&) {};
    const auto noChatLine = [](const QString&) {
        qWarning("the permission gate refused a command");
    };
    host_.commands = std::make_unique<app::CommandDispatcher>(
        [] { return true; },
        app::PermissionGateLinks{
            .devicePermission = [this]() -> const std::optional<Json>& { return hostPermission_; },
            .sendChatLine = noChatLine,
            .sendCommand = sendNoCommand,
        });
    controller_.commands = std::make_unique<app::CommandDispatcher>(
        [] { return false; }, app::PermissionGateLinks{
                                  .devicePermission = [this]() -> const std::optional<Json>& {
                                      // The written return type makes the lambda return the member
                                      // itself; a deduced one would copy it. Nothing sets
                                      // controllerPermission_, so this side's gate sees an empty
                                      // optional, while the host's sees allowShell.
                                      return controllerPermission_;
                                  },
                                  .sendChatLine = noChatLine,
                                  .sendCommand = sendNoCommand,
                              });

    shell_ = std::make_unique<app::SessionShell>(app::SessionShellLinks{
        .platform = "linux",
        .sendShellCommand =
            [this](const QString& cmd, const Json& data) {
                send(host_, QStringLiteral("shell"), cmd, data);
            },
    });
    terminal_ = std::make_unique<app::SessionTerminal>(app::SessionTerminalLinks{
        .sendShellInput =
            [this](const Json& data) {
                send(controller_, QStringLiteral("shell"), QStringLiteral("shell"), data);
            },
        .peerPlatform = [] { return std::string("linux"); },
        // Right clicks are not part of the measure: the system clipboard stays out of it.
        .clipboard = {.text = [] { return QString(); }, .setText = [](const QString&) {}},
    });

    // The handlers the session registers for the shell's commands.
    using app::CommandDispatcher;
    using app::CommandKind;
    host_.commands->handle(CommandKind::StartShell,
                           CommandDispatcher::atOnce(
                               [this](const app::RoutedCommand&) { shell_->startShellServer(); }));
    host_.commands->handle(
        CommandKind::ShellInput,
        CommandDispatcher::atOnce([this](const app::RoutedCommand& command) {
            if (const std::optional<QString> text = app::dataText(command, "shell")) {
                shell_->writeInput(*text);
            }
        }));
    controller_.commands->handle(
        CommandKind::TerminalOutput, CommandDispatcher::withData([this](const Json& data) {
            // The string is UTF-8, so size() counts bytes, as base64TerminalBytes does: "é" adds
            // 2. It is counted before receiveOutput, so a handler that runs inside that call
            // already sees the new total.
            if (const auto info = data.find("info"); info != data.end() && info->is_string()) {
                outputBytes_ += qint64(info->get_ref<const std::string&>().size());
            }
            terminal_->receiveOutput(data);
        }));

    // Connected before connectBoth runs, since the peers' channels can be announced while it is
    // still waiting.
    QObject::connect(&pair_, &loopback::LoopbackPair::mediaEvent, this, &ShellPair::onMediaEvent);

    window_.resize(windowSize);
    window_.setColor(Qt::black);
    view_ = new app::TerminalView(window_.contentItem());
    view_->setSize(QSizeF(windowSize));
    view_->setTerminal(terminal_->terminal());
    view_->setController(terminal_->terminalController());
}

ShellPair::~ShellPair() {
    // The shell goes first: its output has nowhere to go once the channels are gone.
    shell_->endSession();
    // Deleted by hand while the model and controller it was given still exist; as a child it also
    // leaves the window's item tree, so the window does not delete it a second time.
    delete view_;
}

app::TerminalModel& ShellPair::terminal() {
    return *terminal_->terminal();
}

QString ShellPair::connectAndShow(int timeoutMs) {
    if (QString error = pair_.connectBoth(timeoutMs); !error.isEmpty()) {
        return error;
    }
    host_.own = std::make_shared<app::DataChannel>(&messenger_, pair_.first(), pair_.firstChannel(),
                                                   kControlLabel);
    controller_.own = std::make_shared<app::DataChannel>(&messenger_, pair_.second(),
                                                         pair_.secondChannel(), kControlLabel);
    host_.own->onText = [this](const QString& text) { host_.commands->handleControlMessage(text); };
    controller_.own->onText = [this](const QString& text) {
        controller_.commands->handleControlMessage(text);
    };
    // Each wait gets the whole timeoutMs again: with 5000, the three waits here can take 15 s on
    // top of connectBoth.
    if (!loopback::runUntil([this] { return host_.toPeer && controller_.toPeer; }, timeoutMs)) {
        return QStringLiteral("the peers' control channels were not announced");
    }
    const auto open = [](const std::shared_ptr<app::DataChannel>& channel) {
        return channel->state() == app::DataChannelState::Open;
    };
    if (!loopback::runUntil([&] { return open(host_.toPeer) && open(controller_.toPeer); },
                            timeoutMs)) {
        return QStringLiteral("the control channels did not open");
    }
    window_.show();
    window_.requestActivate();
    // QTest::keyClick delivers to the window, which passes keys to its active focus item; without
    // this focus the typed keys would miss the terminal.
    view_->forceActiveFocus();
    if (!loopback::runUntil([this] { return window_.isExposed() && view_->hasActiveFocus(); },
                            timeoutMs)) {
        return QStringLiteral("the window was not shown with the terminal focused");
    }
    return {};
}

void ShellPair::requestShell() {
    send(controller_, QStringLiteral("shell"), QStringLiteral("startShell"), Json("_requestShell"));
    terminal_->attachTerminalInput();
}

void ShellPair::onMediaEvent(const QString& name, const QVariantMap& payload) {
    const QString connection = payload.value(QStringLiteral("peerConnectionId")).toString();
    const QString channel = payload.value(QStringLiteral("dataChannelId")).toString();
    if (name == event::dataChannel &&
        payload.value(QStringLiteral("label")).toString() == kControlLabel) {
        // The event names the connection that received the channel, so one announced on
        // pair_.first() was opened by the controller and is the host's way to it.
        Side& side = connection == pair_.first() ? host_ : controller_;
        side.toPeer =
            std::make_shared<app::DataChannel>(&messenger_, connection, channel, kControlLabel);
        return;
    }
    // The ID alone does not decide: the side must fit too. For an event from pair_.second() with
    // an ID that both sides use, host_.own gives true == false and is passed over, while
    // controller_.own gives false == false and matches.
    for (const auto* known : {&host_.own, &host_.toPeer, &controller_.own, &controller_.toPeer}) {
        const std::shared_ptr<app::DataChannel>& candidate = *known;
        if (candidate && candidate->id() == channel &&
            (known == &host_.own || known == &host_.toPeer) == (connection == pair_.first())) {
            candidate->handleEvent(name, payload);
            return;
        }
    }
}

void ShellPair::send(Side& side, const QString& type, const QString& cmd, const Json& data) {
    if (!side.toPeer) {
        qWarning("no control channel yet: a command is dropped");
        return;
    }
    sendText(side.toPeer, app::encodeChannelCommand(type, cmd, data));
}

}  // namespace shellbench
