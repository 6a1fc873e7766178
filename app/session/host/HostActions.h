// What the host does for the peer with this machine: pointer and key input through the native
// input library, the screen size report, the power, restart and lock programs, and the clipboard.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/host/HostInput.h"
#include "app/session/host/HostPointerReader.h"
#include "app/session/host/SystemCommands.h"

namespace app {

// What the host's actions ask of the session.
struct HostActionSinks {
    // One command to the peer on the control channel.
    std::function<void(const QString& type, const QString& cmd, const Json& data)> sendCommand;
    // A chat line of the system's own, to the peer.
    std::function<void(const QString& text)> sendChatLine;
    // A notice to this device's user.
    std::function<void(const QString& title, const QString& text)> notify;
    // A call of the platform's native channel (the Android host's input goes there).
    std::function<void(const QString& method, const QVariantMap& arguments)> callNative;
    // Whether this side shares its screen or camera in the session.
    std::function<bool()> sharesMedia;
};

class HostActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
public:
    struct Dependencies {
        // "linux", "windows", "android", ...: chooses the input path and the system commands.
        std::string platform;
        // The input injection (the native input library beside the program when empty; without
        // it input injection is off).
        std::shared_ptr<HostInput> hostInput;
        // Starts the power, restart and lock programs (real programs when empty).
        std::shared_ptr<ProcessRunner> processRunner;
    };

    HostActions(Dependencies dependencies, HostActionSinks sinks, QObject* parent = nullptr);

    void executeMouseInput(const Json& data);
    // keyText: an older peer's key message, handed on as it came.
    void executeKeyInput(const Json& data, const std::optional<QString>& keyText);
    // Tells the peer this screen's size; false when it cannot be read.
    bool sendScreenSize();
    QCoro::Task<> powerOffMachine();
    QCoro::Task<> rebootMachine();
    QCoro::Task<> lockWorkstation();
    // The app came back to the foreground (or went away): a side that shares its media sends
    // its clipboard text when it changed.
    Q_INVOKABLE void syncClipboardOnResume(bool resumed);
    void applyRemoteClipboard(const QString& text);
    // The session has ended: nothing waits and nothing stays pressed, and the clipboard goes
    // again in the next one.
    void endSession();

private:
    // Loads the native input library beside the program unless one was given.
    void loadInputLibrary();
    // Runs a power or lock action's program, when this platform has one.
    QCoro::Task<> runSystemAction(SystemAction action);

    HostActionSinks sinks_;
    std::string platform_;
    std::shared_ptr<HostInput> hostInput_;
    // The peer's pointer commands on their way to hostInput_.
    HostPointerReader hostPointer_;
    std::shared_ptr<ProcessRunner> processRunner_;
    std::optional<QString> lastSentClipboard_;
};

}  // namespace app
