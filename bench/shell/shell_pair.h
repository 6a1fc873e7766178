// The two ends of a remote shell in this process, over the real data channel of two peer
// connections of the media plug-in (loopback): the host's SessionShell behind its command
// dispatcher, and the controller's SessionTerminal behind its own, drawn by a TerminalView that
// fills a shown window. As in a session, each side sends its commands on the channel its peer
// opened and reads the peer's on the one it opened itself.
#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QSize>
#include <memory>
#include <optional>

#include "app/core/json/Json.h"
#include "bench/loopback/loopback_pair.h"
#include "plugins/media/media_service.h"
#include "telmora/messenger.h"

namespace app {
class CommandDispatcher;
class DataChannel;
class SessionShell;
class SessionTerminal;
class TerminalModel;
class TerminalView;
}  // namespace app

namespace shellbench {

class ShellPair : public QObject {
    Q_OBJECT
public:
    explicit ShellPair(QSize windowSize);
    ~ShellPair() override;

    // Connects the two peer connections, waits for both control channels and shows the window
    // with the terminal focused; the reason when that failed, else empty.
    QString connectAndShow(int timeoutMs);
    // What the controller's menu entry does: asks the host for a shell and sends what is typed
    // into the terminal from then on.
    void requestShell();

    QQuickWindow& window() { return window_; }
    app::TerminalModel& terminal();
    // The shell's output the controller has written into its terminal, in UTF-8 bytes.
    qint64 outputBytes() const { return outputBytes_; }

private:
    struct Side {
        std::shared_ptr<app::DataChannel> own;     // this side's commands arrive here
        std::shared_ptr<app::DataChannel> toPeer;  // opened by the peer: this side sends here
        std::unique_ptr<app::CommandDispatcher> commands;
    };

    void onMediaEvent(const QString& name, const QVariantMap& payload);
    void send(Side& side, const QString& type, const QString& cmd, const app::Json& data);

    telmora::Messenger messenger_;
    mediaplugin::MediaService media_;
    loopback::LoopbackPair pair_;
    std::optional<app::Json> hostPermission_;
    std::optional<app::Json> controllerPermission_;
    Side host_;
    Side controller_;
    std::unique_ptr<app::SessionShell> shell_;
    std::unique_ptr<app::SessionTerminal> terminal_;
    qint64 outputBytes_ = 0;
    QQuickWindow window_;
    app::TerminalView* view_ = nullptr;
};

}  // namespace shellbench
