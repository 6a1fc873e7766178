/*
 * Builds the parts of a remote session (media, host actions, panel, chat, files, shell, command
 * dispatch, signalling) and joins them through callbacks into the controller. Their commands to
 * the peer go through sendChannelCommand as a type, a command and JSON data. Signalling is started
 * by createId, once the device's ID has been taken over. A session ends through hangup, a
 * coroutine that first cuts the connection loose from the session and then waits for the close,
 * the media and the bye, checking after each wait that the controller still exists. The destructor
 * only silences callbacks, so an orderly quit needs endBeforeQuit first.
 */
#include "app/session/controller/SessionController.h"

#include <QDateTime>
#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/device/facts/SystemFacts.h"
#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "app/core/platform/FilePicker.h"
#include "app/core/platform/OpenWithSystem.h"
#include "app/core/routing/ControllerRegistry.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/session/panel/ControlPanelRoute.h"

namespace app {

namespace {

// The platform's native calls (answered on Android only).
const QString kNativeChannel = QStringLiteral("telmora/native");

}  // namespace

// A value other than Calling or Called falls to the default and reads as "CallRole.None".
QString callRoleText(SessionController::CallRole role) {
    switch (role) {
        case SessionController::CallRole::Calling:
            return QStringLiteral("CallRole.Calling");
        case SessionController::CallRole::Called:
            return QStringLiteral("CallRole.Called");
        default:
            return QStringLiteral("CallRole.None");
    }
}

SessionController* findSessionController(ControllerRegistry& registry) {
    return registry.find<SessionController>();
}

// Passed once, when openPeerConnection creates the connection; the offer and answer constraints
// below are given per description instead.
Json SessionController::pcConstraints() {
    return Json{{"mandatory", Json::object()},
                {"optional", Json::array({Json{{"DtlsSrtpKeyAgreement", true}}})}};
}

// Used for every offer sendOffer makes, and for an answer unless its media is "data".
Json SessionController::receiveOnConstraints() {
    return Json{{"mandatory", Json{{"OfferToReceiveAudio", true}, {"OfferToReceiveVideo", true}}},
                {"optional", Json::array()}};
}

// Used by sendAnswer when the media is "data": the answer then asks for neither audio nor video.
Json SessionController::receiveOffConstraints() {
    return Json{{"mandatory", Json{{"OfferToReceiveAudio", false}, {"OfferToReceiveVideo", false}}},
                {"optional", Json::array()}};
}

// An empty device info function, clock or password check in the dependencies is replaced by a real
// one, so tests can pass their own. The attempt log gets the clock multiplied by 1000, that is,
// microseconds: 1,700 ms becomes 1,700,000. The body then builds the parts in order. Many
// callbacks name members that are built further down, which works because they look the member up
// when called, not when made; a part must therefore not call such a callback from its own
// constructor.
SessionController::SessionController(Dependencies dependencies, Clock nowMs, SessionTiming timing,
                                     QObject* parent)
    : Controller(parent),
      appController_(dependencies.appController),
      api_(dependencies.api),
      messenger_(dependencies.messenger),
      notifier_(dependencies.notifier),
      deviceInfo_(dependencies.deviceInfo ? std::move(dependencies.deviceInfo)
                                          : std::function<DeviceInfo()>(
                                                [] { return readDeviceInfo(readSystemFacts()); })),
      nowMs_(nowMs ? std::move(nowMs) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })),
      timing_(timing),
      media_(dependencies.messenger),
      attemptLog_([this] { return nowMs_() * 1000; }),
      connPwdChecker_(dependencies.checkConnPwd ? nullptr : std::make_unique<ConnPwdChecker>()),
      checkConnPwd_(
          dependencies.checkConnPwd
              ? std::move(dependencies.checkConnPwd)
              : ConnPwdCheck([checker = connPwdChecker_.get()](QString pwd, QString hash) {
                    // The lambda keeps the raw pointer taken from connPwdChecker_, so that member
                    // has to be initialised before this one and must outlive any check still
                    // running.
                    return checker->check(std::move(pwd), std::move(hash));
                })) {
    media_.setTestSources(dependencies.mediaTestSources);
    LocalMediaSinks mediaSinks;
    mediaSinks.peerConnection = [this] { return peerConnection(); };
    mediaSinks.renegotiate = [this] { return renegotiate(); };
    // hostActions_ is still null here and is built a few steps below, so LocalMedia may ask for
    // the screen size only after construction is over.
    mediaSinks.reportScreenSize = [this] { return hostActions_->sendScreenSize(); };
    localMedia_ = std::make_unique<LocalMedia>(media_, std::move(mediaSinks));
    hostService_ = std::make_unique<HostService>(appController_, *localMedia_,
                                                 std::move(dependencies.serviceWarningImage));
    HostActionSinks hostSinks;
    hostSinks.sendCommand = [this](const QString& type, const QString& cmd, const Json& data) {
        sendChannelCommand(type, cmd, data);
    };
    hostSinks.sendChatLine = [this](const QString& text) { chat_->sendSystemLine(text); };
    hostSinks.notify = [this](const QString& title, const QString& text) { notify(title, text); };
    hostSinks.callNative = [this](const QString& method, const QVariantMap& arguments) {
        invokeNative(method, arguments);
    };
    hostSinks.sharesMedia = [this] { return localMedia_->mediaStarted(); };
    const std::string platform = deviceInfo_().platform;
    hostActions_ = std::make_unique<HostActions>(
        HostActions::Dependencies{platform, std::move(dependencies.hostInput),
                                  std::move(dependencies.processRunner)},
        std::move(hostSinks));
    // Has to come before the connect to panel_ further down, which needs the finished model.
    makeControlPanel();
    chat_ = std::make_unique<SessionChat>(SessionChatLinks{
        .send =
            [this](const Json& message) {
                sendChannelCommand(QStringLiteral("chat"), QStringLiteral("newMessage"), message);
            },
        .notify = [this](const QString& title, const QString& text) { notify(title, text); },
        .selfId = [this] { return selfId_; },
        .peerId = [this] { return peerId_; },
        .nowMs = [this] { return nowMs_(); },
    });
    // A new peer or ID changes whose conversation the chat layer shows.
    connect(this, &Controller::refreshed, chat_.get(), &SessionChat::refreshConversation);
    files_ = std::make_unique<SessionFiles>(SessionFilesLinks{
        .sendFileCommand =
            [this](const QString& cmd, const Json& data) {
                sendChannelCommand(QStringLiteral("file"), cmd, data);
            },
        .openFileChannel = [this](
                               QString label,
                               QString* error) { return openFileChannel(std::move(label), error); },
        .isHost = [this] { return callRole_ == CallRole::Called; },
        .allows = [this](const QString& flag) { return commands_->permissions().allows(flag); },
        .peerFileFacts =
            [this] {
                // Facts the peer has not sent yet have fixed readings: a missing home becomes an
                // empty string, and a missing platform compares unequal to "windows", so such a
                // peer counts as not Windows.
                return PeerFileFacts{
                    QString::fromStdString(peerDeviceInfo_.home.value_or(std::string())),
                    peerDeviceInfo_.platform == std::optional<std::string>("windows")};
            },
        .showSnack = [this](const QString& title, const QString& text) { notify(title, text); },
        .showTransferList = [this] { menu_->handleMenuAction(QStringLiteral("fileTransferList")); },
        .nowMs = [this] { return nowMs_(); },
        .pickFile =
            [picker = FilePicker(messenger_)]() mutable {
                return picker.pickFile(QStringLiteral("选择要发送的文件"));
            },
        .openWithSystem = [this](const QString& path,
                                 bool folder) { app::openWithSystem(messenger_, path, folder); },
    });
    // The terminal sends what is typed as the one command "shell"; SessionShell below uses the
    // same type but chooses the command itself.
    terminal_ = std::make_unique<SessionTerminal>(SessionTerminalLinks{
        .sendShellInput =
            [this](const Json& data) {
                sendChannelCommand(QStringLiteral("shell"), QStringLiteral("shell"), data);
            },
        .peerPlatform = [this] { return peerDeviceInfo_.platform.value_or(std::string()); },
    });
    shell_ = std::make_unique<SessionShell>(SessionShellLinks{
        .platform = platform,
        .sendShellCommand =
            [this](const QString& cmd, const Json& data) {
                sendChannelCommand(QStringLiteral("shell"), cmd, data);
            },
    });
    // Finished transfers refresh the file manager's panes only while its layer is shown.
    connect(panel_.get(), &ControlPanelModel::fileManagerVisibleChanged, files_.get(),
            [this] { files_->setFileManagerOpen(panel_->fileManagerVisible()); });
    commands_ = std::make_unique<CommandDispatcher>(
        [this] { return callRole_ == CallRole::Called; },
        PermissionGateLinks{
            .devicePermission = [this]() -> const std::optional<Json>& {
                // The explicit reference return type on this lambda matters: without it the lambda
                // would return a copy of the permission record instead of the one AppController
                // holds.
                return appController_.devicePermission();
            },
            .sendChatLine = [this](const QString& text) { chat_->sendSystemLine(text); },
            .sendCommand = [this](const QString& type, const QString& cmd,
                                  const Json& data) { sendChannelCommand(type, cmd, data); },
        });
    wireCommands();
    signalling_ = std::make_unique<SignallingClient>(SignallingClient::Dependencies{
        appController_, dependencies.crypto, api_, std::move(dependencies.endpoints), nowMs_,
        timing_.watchdogIntervalMs});
    QObject::connect(signalling_.get(), &SignallingClient::messageReceived, this,
                     [this](const ReceivedMessage& message) { handleSignallingMessage(message); });
    // One shot per start: a connection that reaches Connected and a hang-up both stop it, so it
    // fires only for a setup that got neither in time.
    setupTimer_.setSingleShot(true);
    setupTimer_.setInterval(timing_.setupTimeoutMs);
    QObject::connect(&setupTimer_, &QTimer::timeout, this, [this] { onSetupTimeout(); });
}

SessionController::~SessionController() {
    // The peer connections' callbacks point at this controller: silence them before the
    // members go.
    if (const std::shared_ptr<PeerConnection> pc = peerConnection()) {
        pc->silence();
    }
    // Sessions in the map that were hung up have no connection left, because hangup moves it out.
    // Nothing is closed here, as closing has to be awaited.
    for (const auto& [id, session] : sessions_) {
        if (session->pc) {
            session->pc->silence();
        }
    }
}

// The input controller and the menu are built from the panel, so the panel comes first and the
// menu last. The terminal and the command dispatcher do not exist yet at this point; the menu's
// links reach them only when an action runs.
void SessionController::makeControlPanel() {
    panel_ = std::make_unique<ControlPanelModel>();
    RemoteInputSinks sinks;
    sinks.sendMouse = [this](const Json& data) {
        sendChannelCommand(QStringLiteral("mouse"), QStringLiteral("mouseInput"), data);
    };
    sinks.sendKey = [this](const Json& data) {
        sendChannelCommand(QStringLiteral("keyboard"), QStringLiteral("keyInput"), data);
    };
    remoteInput_ = std::make_unique<RemoteInputController>(*panel_, std::move(sinks));
    menu_ = std::make_unique<MenuActions>(MenuActions::Dependencies{
        .panel = *panel_,
        .input = *remoteInput_,
        .session =
            [this] {
                // Put together afresh at each call, so the menu sees the role and peer of that
                // moment. With no call role both flags are false.
                return MenuSession{
                    .controlling = callRole_ == CallRole::Calling,
                    .host = callRole_ == CallRole::Called,
                    .selfId = selfId_,
                    .peerId = peerId_,
                    .peerPlatform = peerDeviceInfo_.platform.value_or(std::string())};
            },
        .sendCommand = [this](const QString& type, const QString& cmd,
                              const Json& data) { sendChannelCommand(type, cmd, data); },
        .notify = [this](const QString& title, const QString& text) { notify(title, text); },
        .recordUse =
            [this](const UseRecord& record) {
                // Without a login the use is not recorded at all; it is not kept for later.
                if (appController_.loggedIn()) {
                    api::createUseRecord(api_, record);
                }
            },
        .requestPermissionCheck =
            [this](const QString& flag) { commands_->permissions().requestPermissionCheck(flag); },
        .requirePermission =
            [this](const QString& flag) { return commands_->permissions().require(flag); },
        .sendLocalMedia = [this](QString kind) { return sendLocalMedia(std::move(kind)); },
        .toggleMicrophone = [this] { localMedia_->toggleMicrophone(); },
        .microphoneOn = [this] { return localMedia_->microphoneOn(); },
        .attachTerminalInput = [this] { terminal_->attachTerminalInput(); },
    });
}

QObject* SessionController::appStateObject() const {
    return &appController_;
}

// Both values are set before createId because that call starts signalling with them. They are
// provisional: createId replaces them if AppController's own record has a device ID. If the record
// given here has ID "123" and AppController's has none, "123" stays.
void SessionController::startSignallingFor(const DeviceRecord& device) {
    selfId_ = QString::fromStdString(device.connId.value_or(std::string()));
    connPwd_ = QString::fromStdString(device.connPwd.value_or(std::string()));
    createId();
}

void SessionController::createId() {
    AppLog::logger().debug("createId");
    const DeviceRecord& device = appController_.thisDevice();
    // The registration hook may hand over a record that AppController does not hold yet; the
    // record's values win only when it has a device ID.
    if (device.connId && !device.connId->empty()) {
        // ID and password are replaced together, so a password never stays behind with another
        // record's ID. A record with an ID but no password therefore clears the password.
        selfId_ = QString::fromStdString(*device.connId);
        connPwd_ = QString::fromStdString(device.connPwd.value_or(std::string()));
    }
    signalling_->start(selfId_);
    // The refresh also makes the chat layer reload, since the ID decides whose conversation it
    // shows.
    refresh();
}

// hangup and onConnectionState test the router before using it, so with a null router a session
// still runs, only without page changes.
void SessionController::attachRouter(Router* router) {
    router_ = router;
}

// Does not wait for the hang-up. The part of hangup before its first wait has run when this
// returns; the rest goes on from the event loop.
void SessionController::endSession() {
    hangup();
}

// The hang-up is not awaited, so the host service may be stopped while the connection is still
// being closed.
void SessionController::endRemoteControl() {
    hangup();
    hostService_->stop();
}

// The last step of hangup but for the refresh. The role goes back to None, so the host checks
// handed to the files and the command dispatcher turn false. The status layer is shown after the
// panel's own reset, which could otherwise undo it.
void SessionController::reset() {
    callRole_ = CallRole::None;
    panel_->reset();
    // The next session opens on the host's status layer, with no sticky key left on.
    panel_->setStatusPanelVisible(true);
    remoteInput_->reset();
    hostActions_->endSession();
    progress_ = 0.0;
}

// A pending session ID counts even before there is a connection. The answer can turn false while
// hangup is still waiting, because the connection is taken out of the session early; endBeforeQuit
// therefore looks at currentSession_ as well.
bool SessionController::sessionUnderWay() const {
    return !pendingSessionId_.isEmpty() || peerConnection() != nullptr;
}

// Passing "yes" leaves out the bye, as endLostSession does when the connection is already gone.
// The argument is taken by value because the coroutine reads it after its waits, when a caller's
// string may no longer exist. Everything up to the first wait runs within the call itself.
QCoro::Task<> SessionController::hangup(QString skipBye) {
    AppLog::logger().debug("hangup");
    ++hangups_;
    // First, before anything below can fail or wait: no shell outlives its session.
    shell_->endSession();
    localMedia_->sessionEnding();
    files_->endSession();
    QPointer<SessionController> self(this);
    setupTimer_.stop();
    // The connection is let go at once, so that a second hang-up (or the connection's own
    // "closed" event) finds nothing left to close.
    panel_->setRemoteVideoTrackId({});
    // A local reference, so the bye below names the session that was hung up even if
    // currentSession_ changes during the waits.
    std::shared_ptr<PeerSession> session = currentSession_;
    std::shared_ptr<PeerConnection> pc;
    if (session) {
        // Emptying session->pc is also what stops the other paths: a late candidate is dropped in
        // onIceCandidate, and sendOffer and sendAnswer return without a connection.
        pc = std::move(session->pc);
        session->pc.reset();
        session->controlChannel.reset();
    }
    if (pc) {
        co_await releasePeerConnection(pc);
        if (!self) {
            co_return;
        }
    }
    // Comes after the connection is closed, so local media is not released while a connection may
    // still be sending it.
    co_await localMedia_->releaseSessionMedia();
    if (!self) {
        co_return;
    }
    progress_ = 0.0;
    // One "bye" per session, however often it is hung up.
    if (skipBye != QLatin1String("yes") && session && !session->byeSent) {
        // Set before the wait, not after it: a second hang-up that arrives while the bye is being
        // sent already finds it marked.
        session->byeSent = true;
        co_await sendBye(session->sessionId);
        if (!self) {
            co_return;
        }
    }
    // The control page is opened only on Connected, so a setup that never got that far is on some
    // other page, and going back from there would leave the wrong one.
    if (router_ && router_->currentRoute() == QLatin1String(kControlPanelRoute)) {
        router_->back();
    }
    reset();
    refresh();
}

// Blocks the caller in a local event loop, which keeps the coroutines running, for at most the
// given bound. The lambda captures nothing and takes its pointers as parameters, because
// parameters live in the coroutine while captures would be destroyed with the temporary lambda.
void SessionController::endBeforeQuit(std::chrono::milliseconds bound) {
    // Nothing may reconnect or start a session while the program winds down.
    signalling_->stopWatchdog();
    setupTimer_.stop();
    QEventLoop loop;
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    // The loop may be gone (time is up) when the work finishes; the work may outlive this
    // controller when time is up.
    QCoro::Task<> ending = [](QPointer<SessionController> self,
                              QPointer<QEventLoop> waiting) -> QCoro::Task<> {
        // A session whose connection is already gone is hung up too, as its bye may still be due.
        if (self && (self->sessionUnderWay() || self->currentSession_)) {
            co_await self->hangup();
        }
        if (self) {
            // This limit lies within the overall bound: with a bound of 500 ms the caller goes on
            // after 500 ms, even if the close would take its full 1000.
            co_await self->signalling_->close(std::chrono::milliseconds(1000));
        }
        if (waiting) {
            waiting->quit();
        }
    }(this, &loop);
    // If all the work finished without waiting, quit was called before the loop ran and has no
    // effect on a later exec, which would then sit out the whole bound.
    if (!ending.isReady()) {
        loop.exec();
    }
}

// Silencing comes first so that the "closed" event caused by close does not come back as a lost
// session. A failed close is logged and dispose still runs. The connection is held by value and no
// member is used, so this may finish after the controller is gone.
QCoro::Task<> SessionController::releasePeerConnection(std::shared_ptr<PeerConnection> pc) {
    pc->silence();
    const MediaReply closed = co_await pc->close();
    if (!closed) {
        AppLog::logger().error("closing the peer connection failed: {}",
                               closed.error.toStdString());
    }
    const MediaReply disposed = co_await pc->dispose();
    if (!disposed) {
        AppLog::logger().error("releasing the peer connection failed: {}",
                               disposed.error.toStdString());
    }
}

// A native error is logged and turned into an empty success, so callers cannot tell a failed call
// from one that returned nothing. "Not implemented" is passed on unchanged, which lets them notice
// a platform without the method.
QCoro::Task<telmora::MethodResult> SessionController::invokeNative(QString method,
                                                                   QVariantMap arguments) {
    telmora::MethodResult result =
        co_await callChannel(messenger_, kNativeChannel, method, arguments);
    if (!result.ok() && !result.isNotImplemented()) {
        AppLog::logger().error("{}", result.error().message.toStdString());
        co_return telmora::MethodResult::success();
    }
    co_return result;
}

// Without a notifier the message is dropped silently.
void SessionController::notify(const QString& title, const QString& text) {
    if (notifier_) {
        notifier_->showSnack(title, text);
    }
}

// The value is not clamped; callers keep the range. onIceCandidate, for example, goes from 0.5 to
// 0.55 and stops stepping at 0.8. Code that writes progress_ directly has to refresh by itself, as
// onConnectionState does once at its end.
void SessionController::setProgress(double progress) {
    progress_ = progress;
    refresh();
}

}  // namespace app
