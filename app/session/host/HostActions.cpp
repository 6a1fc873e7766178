/*
 * Carries out the peer's requests on this machine and reports back through the sinks. Pointer
 * commands are turned into MouseArgs, pass through hostPointer_ and come out at hostInput_, while
 * key messages go to hostInput_ directly; on Android, pointer commands go to the native channel
 * instead. When no input injection is available, hostInput_ stays null and the methods that use it
 * check for that. System actions run as coroutines on processRunner_. The pointer reader and the
 * last sent clipboard text carry state through a session, and endSession clears both.
 */
#include "app/session/host/HostActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/JsonVariant.h"
#include "app/session/controller/SessionNotices.h"
#include "app/session/host/HostInputRules.h"
#include "app/session/host/InputLibrary.h"

namespace app {

// The pointer callback looks at hostInput_ when it is called, not when it is made, so it also
// reaches the library that loadInputLibrary sets in the body. The initialisers follow the
// declaration order of the members, with hostInput_ before hostPointer_.
HostActions::HostActions(Dependencies dependencies, HostActionSinks sinks, QObject* parent)
    : QObject(parent),
      sinks_(std::move(sinks)),
      platform_(std::move(dependencies.platform)),
      hostInput_(std::move(dependencies.hostInput)),
      hostPointer_([this](const MouseArgs& call) {
          if (hostInput_) {
              hostInput_->mouseInput(call.mask, call.x, call.y);
          }
      }),
      processRunner_(dependencies.processRunner ? std::move(dependencies.processRunner)
                                                : std::make_shared<SystemProcessRunner>()) {
    loadInputLibrary();
}

void HostActions::loadInputLibrary() {
    if (hostInput_) {
        return;
    }
    QString error;
    std::unique_ptr<InputLibrary> library = InputLibrary::open(InputLibrary::defaultPath(), &error);
    // A failed load is not fatal: input is dropped from then on, and sendScreenSize asks Qt for
    // the screen instead.
    if (!library) {
        AppLog::logger().warn("input injection is off: {}", error.toStdString());
        return;
    }
    hostInput_ = std::move(library);
}

void HostActions::executeMouseInput(const Json& data) {
    if (platform_ == "android") {
        sinks_.callNative(QStringLiteral("clickIt"), jsonToVariant(data).toMap());
        return;
    }
    if ((platform_ != "linux" && platform_ != "windows") || !hostInput_) {
        return;
    }
    // The size is asked for again with each command, so a resolution change takes effect at once.
    // If it is missing or cannot be parsed, screen stays empty and mouseInputArgs decides without
    // it.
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

void HostActions::executeKeyInput(const Json& data, const std::optional<QString>& keyText) {
    if ((platform_ != "linux" && platform_ != "windows") || !hostInput_) {
        return;
    }
    // An older peer's text is passed on byte for byte as UTF-8; otherwise the whole JSON message
    // is serialised and handed to the input library.
    const QByteArray text = keyText ? keyText->toUtf8() : QByteArray::fromStdString(data.dump());
    hostInput_->keyInput(text);
}

bool HostActions::sendScreenSize() {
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
    sinks_.sendCommand(QStringLiteral("base"), QStringLiteral("screenSize"), data);
    return true;
}

// Completes without running anything or telling the peer when the platform has no command line for
// the action.
QCoro::Task<> HostActions::runSystemAction(SystemAction action) {
    const std::optional<QString> line = systemCommandLine(action, platform_);
    if (!line) {
        co_return;
    }
    // This object can be destroyed while the program runs. After the await, self must be checked
    // before any member is touched; line and result live in the coroutine frame and stay valid.
    QPointer<HostActions> self(this);
    const ProcessResult result = co_await processRunner_->run(*line);
    if (!self) {
        co_return;
    }
    AppLog::logger().debug("{} → started {} exit {}", line->toStdString(), result.started,
                           result.exitCode);
    if (!result.succeeded()) {
        // The controller asked for it: it learns that it did not happen.
        sinks_.sendChatLine(session_notices::kSystemCommandFailed.arg(*line));
    }
}

QCoro::Task<> HostActions::powerOffMachine() {
    AppLog::logger().debug("PowerDown");
    co_await runSystemAction(SystemAction::PowerOff);
}

QCoro::Task<> HostActions::rebootMachine() {
    co_await runSystemAction(SystemAction::Reboot);
}

QCoro::Task<> HostActions::lockWorkstation() {
    co_await runSystemAction(SystemAction::Lock);
}

void HostActions::syncClipboardOnResume(bool resumed) {
    if (!resumed || !sinks_.sharesMedia()) {
        AppLog::logger().debug("app state: {}", resumed ? "resumed" : "inactive");
        return;
    }
    AppLog::logger().debug("didChangeAppLifecycleState");
    const QString text = QGuiApplication::clipboard()->text();
    // An unset lastSentClipboard_ equals no text, so the first non-empty clipboard of a session is
    // sent. After that, resuming with the same text sends nothing.
    if (text.isEmpty() || text == lastSentClipboard_) {
        return;
    }
    lastSentClipboard_ = text;
    Json data = Json::object();
    data["clipboardData"] = text.toStdString();
    sinks_.sendCommand(QStringLiteral("clipboard"), QStringLiteral("getClipBoardData"), data);
}

void HostActions::applyRemoteClipboard(const QString& text) {
    sinks_.notify(session_notices::kClipboardReceivedTitle,
                  session_notices::kClipboardReceivedText);
    QGuiApplication::clipboard()->setText(text);
}

void HostActions::endSession() {
    hostPointer_.end();
    lastSentClipboard_.reset();
}

}  // namespace app
