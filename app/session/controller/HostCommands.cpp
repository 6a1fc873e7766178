// What the host does for the peer with this machine: pointer and key input through the native
// input library, the screen size report, the power, restart and lock programs, and the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/core/logging/AppLog.h"
#include "app/session/controller/SessionController.h"
#include "app/session/host/HostInputRules.h"
#include "app/session/host/InputLibrary.h"

namespace app {

void SessionController::loadInputLibrary() {
    // A loaded library is kept, so repeated calls are harmless. After a failed open hostInput_
    // stays null and the next call tries again.
    if (hostInput_) {
        return;
    }
    QString error;
    std::unique_ptr<InputLibrary> library = InputLibrary::open(InputLibrary::defaultPath(), &error);
    if (!library) {
        AppLog::logger().warn("input injection is off: {}", error.toStdString());
        return;
    }
    hostInput_ = std::move(library);
}

void SessionController::executeMouseInput(const Json& data) {
    // Tested before the hostInput_ check because this path hands the event to native code and
    // needs no input library.
    if (platform_ == "android") {
        invokeNative(QStringLiteral("clickIt"), jsonToVariant(data).toMap());
        return;
    }
    if ((platform_ != "linux" && platform_ != "windows") || !hostInput_) {
        return;
    }
    // Read again for each event, so a changed resolution counts from the next one. An unreadable
    // size does not drop the event here: mouseInputArgs gets an empty optional and decides.
    std::optional<QSize> screen;
    if (const std::optional<QString> size = hostInput_->screenSize()) {
        if (const std::optional<QSizeF> parsed = parseScreenSize(*size)) {
            screen = parsed->toSize();
        }
    }
    const std::optional<MouseArgs> args = mouseInputArgs(data, screen);
    if (!args) {
        AppLog::logger().debug("mouseInput dropped: not a pointer command");
        return;
    }
    hostPointer_.read(*args);
}

void SessionController::executeKeyInput(const Json& data, const std::optional<QString>& keyText) {
    if ((platform_ != "linux" && platform_ != "windows") || !hostInput_) {
        return;
    }
    // Text that came with the command goes to the library as UTF-8; without it the JSON itself is
    // serialised and passed on.
    const QByteArray text = keyText ? keyText->toUtf8() : QByteArray::fromStdString(data.dump());
    hostInput_->keyInput(text);
}

// A loaded library is the only source asked: if its size is missing or cannot be parsed, the
// result is false, with no fallback to the primary screen. startMediaAndOffer relies on that
// result to stop a screen share before any track is attached.
bool SessionController::sendScreenSize() {
    std::optional<QSizeF> size;
    std::optional<QString> text;
    if (hostInput_) {
        text = hostInput_->screenSize();
        size = text ? parseScreenSize(*text) : std::nullopt;
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Input injection is off: the windowing system still knows the screen.
        size = QSizeF(screen->size()) * screen->devicePixelRatio();
    }
    if (!size) {
        AppLog::logger().error("screen size: cannot read \"{}\"",
                               text.value_or(QString()).toStdString());
        return false;
    }
    Json data = Json::object();
    data["width"] = size->width();
    data["height"] = size->height();
    sendChannelCommand(QStringLiteral("base"), QStringLiteral("screenSize"), data);
    return true;
}

QCoro::Task<> SessionController::runSystemAction(SystemAction action) {
    const std::optional<QString> line = systemCommandLine(action, platform_);
    // No command line for this action on this platform: the request ends here without a chat line
    // to the peer.
    if (!line) {
        co_return;
    }
    QPointer<SessionController> self(this);
    const ProcessResult result = co_await processRunner_->run(*line);
    // The controller may be destroyed while the program runs. The line and the result live in the
    // coroutine frame, but chat_ belongs to the controller and must not be touched then.
    if (!self) {
        co_return;
    }
    AppLog::logger().debug("{} → started {} exit {}", line->toStdString(), result.started,
                           result.exitCode);
    if (!result.succeeded()) {
        // The controller asked for it: it learns that it did not happen.
        chat_->sendSystemLine(QStringLiteral("远程设备执行命令失败：%1").arg(*line));
    }
}

QCoro::Task<> SessionController::powerOffMachine() {
    AppLog::logger().debug("PowerDown");
    co_await runSystemAction(SystemAction::PowerOff);
}

QCoro::Task<> SessionController::rebootMachine() {
    co_await runSystemAction(SystemAction::Reboot);
}

QCoro::Task<> SessionController::lockWorkstation() {
    co_await runSystemAction(SystemAction::Lock);
}

void SessionController::confirmPowerAction(const QString& action) {
    // The action text becomes the command name on the channel, so only these two pass;
    // confirmMenuAction maps its "request..." names to them first.
    if (action != QLatin1String("powerDown") && action != QLatin1String("reboot")) {
        return;
    }
    sendChannelCommand(QStringLiteral("system"), action, Json(""));
}

void SessionController::syncClipboardOnResume(bool resumed) {
    if (!resumed || !mediaStarted_) {
        AppLog::logger().debug("app state: {}", resumed ? "resumed" : "inactive");
        return;
    }
    AppLog::logger().debug("didChangeAppLifecycleState");
    const QString text = QGuiApplication::clipboard()->text();
    // QClipboard::text() is empty when the clipboard holds no text, an image for instance. The
    // comparison keeps a second resume with the same text from sending it again.
    if (text.isEmpty() || text == lastSentClipboard_) {
        return;
    }
    lastSentClipboard_ = text;
    Json data = Json::object();
    data["clipboardData"] = text.toStdString();
    sendChannelCommand(QStringLiteral("clipboard"), QStringLiteral("getClipBoardData"), data);
}

void SessionController::applyRemoteClipboard(const QString& text) {
    notify(QStringLiteral("收到剪贴板数据"), QStringLiteral("可以直接粘贴"));
    QGuiApplication::clipboard()->setText(text);
}

}  // namespace app
