// The remote-session controller, one per process and present on both ends of a session: the
// controlling side (role Calling) and the controlled side, the host (role Called).
//
// It holds the session's life: the messages and set-up of a session (SessionMessages.cpp), the
// session's peer connection (PeerConnectionSetup.cpp), hang-up and the wiring of its parts
// (SessionController.cpp), and the command handlers it registers (ControlCommands.cpp). Its parts
// (the signalling client, the host service and the host's actions, this device's media, the
// command dispatcher, the chat, the files, the control panel's model and menu) report through
// signals or sinks and never include this file. The media plug-in is reached only through its
// channel.
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/core/device/facts/DeviceInfo.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Controller.h"
#include "app/session/auth/ConnPwdCheck.h"
#include "app/session/auth/ConnectAttemptLog.h"
#include "app/session/chat/SessionChat.h"
#include "app/session/commands/ChannelCommand.h"
#include "app/session/commands/CommandDispatcher.h"
#include "app/session/commands/CommandRoutes.h"
#include "app/session/files/SessionFiles.h"
#include "app/session/host/HostActions.h"
#include "app/session/host/HostService.h"
#include "app/session/input/RemoteInputController.h"
#include "app/session/media/LocalMedia.h"
#include "app/session/media/MediaClient.h"
#include "app/session/menu/MenuActions.h"
#include "app/session/panel/ControlPanelModel.h"
#include "app/session/setup/PeerSession.h"
#include "app/session/shell/SessionShell.h"
#include "app/session/signalling/SignallingClient.h"
#include "app/session/signalling/SignallingEndpoints.h"
#include "app/session/signalling/SignedMessage.h"
#include "app/session/terminal/SessionTerminal.h"
#include "telmora/messenger.h"

namespace app {

class ApiClient;
class AppController;
class AppCrypto;
class ControllerRegistry;
class Notifier;
class Router;

// The session controller's timers.
struct SessionTiming {
    // The signalling watchdog's tick.
    int watchdogIntervalMs = 3000;
    // A session that is not connected this long after it was asked for is ended.
    int setupTimeoutMs = 30000;
    // The peer's system entries (lock, restart, power off) join the menu this long after its
    // device information arrived.
    int remoteOsMenuDelayMs = 1000;
    // An offer still unanswered after this long (the peer could not take it, or offered at the
    // same time) no longer holds the next one back.
    int answerWaitMs = 10000;
};

class SessionController : public Controller {
    Q_OBJECT
    Q_PROPERTY(app::SignallingClient* signalling READ signalling CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY refreshed)
    Q_PROPERTY(CallRole callRole READ callRole NOTIFY refreshed)
    Q_PROPERTY(QString selfId READ selfId NOTIFY refreshed)
    Q_PROPERTY(QString connPwd READ connPwd NOTIFY refreshed)
    Q_PROPERTY(app::HostService* hostService READ hostServiceObject CONSTANT)
    Q_PROPERTY(app::HostActions* hostActions READ hostActionsObject CONSTANT)
    // The control panel page: which end it is on, what it shows, its menu and its input.
    Q_PROPERTY(bool controlledSide READ controlledSide NOTIFY refreshed)
    Q_PROPERTY(app::ControlPanelModel* panel READ panel CONSTANT)
    Q_PROPERTY(app::MenuActions* menu READ menu CONSTANT)
    Q_PROPERTY(app::RemoteInputController* remoteInput READ remoteInput CONSTANT)
    Q_PROPERTY(app::PermissionGate* permissionGate READ permissionGate CONSTANT)
    // The file manager, the quick sends and the transfers.
    Q_PROPERTY(app::SessionFiles* files READ files CONSTANT)
    // The chat layer's messages and its send action.
    Q_PROPERTY(app::SessionChat* chat READ chatObject CONSTANT)
    // The remote shell's terminal and its selection.
    Q_PROPERTY(app::TerminalModel* terminal READ terminal CONSTANT)
    Q_PROPERTY(app::TerminalController* terminalController READ terminalController CONSTANT)
    // The app-state controller, for the permission layer.
    Q_PROPERTY(QObject* appState READ appStateObject CONSTANT)
public:
    enum class CallRole { None, Calling, Called };
    Q_ENUM(CallRole)

    using Clock = std::function<qint64()>;

    using Timing = SessionTiming;

    struct Dependencies {
        AppController& appController;
        AppCrypto& crypto;
        ApiClient& api;
        telmora::Messenger* messenger = nullptr;  // the media and native channels
        Notifier* notifier = nullptr;
        SignallingEndpoints endpoints;
        // This machine's device information (read from the system when empty).
        std::function<DeviceInfo()> deviceInfo;
        // The picture of the host-service warning, on the account server.
        QUrl serviceWarningImage;
        // The host's input injection (the native input library beside the program when empty;
        // without it the app runs with input injection off).
        std::shared_ptr<HostInput> hostInput;
        // Starts the power, restart and lock programs (real programs when empty).
        std::shared_ptr<ProcessRunner> processRunner;
        // Generated picture and tone instead of the camera and the microphone.
        bool mediaTestSources = false;
        // Checks a peer's password proof away from the UI thread (on a worker thread of the
        // controller's own when empty).
        ConnPwdCheck checkConnPwd;
    };

    // nowMs: milliseconds since the epoch (the system clock when empty); tests pass their own
    // clock and a long watchdog interval, and tick the signalling client by hand.
    SessionController(Dependencies dependencies, Clock nowMs = {},
                      SessionTiming timing = SessionTiming(), QObject* parent = nullptr);
    ~SessionController() override;

    // The navigation that hang-up and a connected session use; set once the root view has it.
    void attachRouter(Router* router);

    // ---- signalling ----

    // The hook for this device's registration: takes the device's ID and connection password
    // and starts signalling.
    void startSignallingFor(const DeviceRecord& device);
    // Takes selfId/connPwd from this device's record and starts the signalling client (which
    // connects once per run); later calls take the record's values again and refresh.
    void createId();
    SignallingClient* signalling() const { return signalling_.get(); }

    // A new connection password: from now on the host accepts only proofs of this one.
    void setConnPwd(const QString& connPwd) { connPwd_ = connPwd; }

    // ---- messages and set-up ----

    QCoro::Task<> handleSignallingMessage(ReceivedMessage message);
    // Controlling side: a session with the device, proven by the typed password (hashed here)
    // or, when none is typed, by the stored hash of a known device.
    QCoro::Task<> connectToDevice(QString peerId, QString typedPwd = {}, QString storedHash = {});
    // Both sides: the session's peer connection; yields whether the session was made.
    QCoro::Task<bool> createSession(QString sessionId);
    QCoro::Task<> handleAuth(Json data);
    QCoro::Task<> handleOffer(Json data);
    QCoro::Task<> handleAnswer(Json data);
    QCoro::Task<> handleCandidate(Json data);
    void handleBye(const Json& data);
    void handleLeave(const QString& peerId);
    QCoro::Task<bool> sendBye(QString sessionId);
    // Ends the current session: its peer connection is closed and released and, unless skipBye
    // is "yes", the peer is told with one "bye". Calling it again changes nothing more.
    QCoro::Task<> hangup(QString skipBye = {});
    // Puts the view state back after a session.
    void reset();
    // The program is quitting: a live session ends as by hang-up (the peer gets its "bye") and
    // the signalling connection closes after everything sent on it has gone out. Runs the event
    // loop for at most `bound` meanwhile, as aboutToQuit comes after the main loop has ended.
    void endBeforeQuit(std::chrono::milliseconds bound);

    // ---- peer connection ----

    QCoro::Task<std::shared_ptr<PeerSession>> openPeerConnection(QString peerId, QString sessionId);
    QCoro::Task<> sendOffer(std::shared_ptr<PeerSession> session);
    QCoro::Task<> sendAnswer(std::shared_ptr<PeerSession> session, QString media);

    // ---- the parts ----

    // This device's screen, camera and microphone and the session's two senders.
    LocalMedia& localMedia() { return *localMedia_; }
    // The host service: its switch and its warning dialog.
    HostService& hostService() { return *hostService_; }
    // What the host does for the peer: input, screen size, system commands, clipboard.
    HostActions& hostActions() { return *hostActions_; }
    HostService* hostServiceObject() const { return hostService_.get(); }
    HostActions* hostActionsObject() const { return hostActions_.get(); }

    // ---- the control panel page ----

    bool controlledSide() const { return callRole_ == CallRole::Called; }
    ControlPanelModel* panel() const { return panel_.get(); }
    MenuActions* menu() const { return menu_.get(); }
    // The page's hang-up button and its back dialog's "确定": ends the session with "bye".
    Q_INVOKABLE void endSession();
    // The host's "结束远程": ends the session with "bye" and switches the service off.
    Q_INVOKABLE void endRemoteControl();

    // ---- control commands (the command protocol on the control channel) ----

    // Sends one command on the control channel; nothing is sent (and nothing kept) without one.
    void sendChannelCommand(const QString& type, const QString& cmd, const Json& data);
    // Reads both channels' commands and hands them to this controller's parts.
    CommandDispatcher& commands() { return *commands_; }
    PermissionGate* permissionGate() { return &commands_->permissions(); }
    void applyRemoteDeviceInfo(const Json& data);

    RemoteInputController* remoteInput() const { return remoteInput_.get(); }
    QObject* appStateObject() const;

    // ---- chat ----

    SessionChat& chat() { return *chat_; }
    SessionChat* chatObject() const { return chat_.get(); }

    // ---- remote shell (controlling side) ----

    SessionTerminal& shellTerminal() { return *terminal_; }
    TerminalModel* terminal() const { return terminal_->terminal(); }
    TerminalController* terminalController() const { return terminal_->terminalController(); }

    // ---- files ----

    SessionFiles* files() const { return files_.get(); }
    // ---- the remote shell (host side) ----
    SessionShell* shell() const { return shell_.get(); }

    // ---- the platform's native calls ----

    // The answer of the native channel; a platform error is logged and answers an empty value,
    // any other failure (no handler on this platform: "not implemented") is the caller's.
    QCoro::Task<telmora::MethodResult> invokeNative(QString method, QVariantMap arguments);

    // ---- state ----

    CallRole callRole() const { return callRole_; }
    double progress() const { return progress_; }
    const QString& selfId() const { return selfId_; }
    const QString& connPwd() const { return connPwd_; }
    const QString& peerId() const { return peerId_; }
    const std::map<QString, std::shared_ptr<PeerSession>>& sessions() const { return sessions_; }
    const std::shared_ptr<PeerSession>& currentSession() const { return currentSession_; }
    // The current session's connection and control channel (none between sessions).
    std::shared_ptr<PeerConnection> peerConnection() const {
        return currentSession_ ? currentSession_->pc : nullptr;
    }
    std::shared_ptr<DataChannel> controlChannel() const {
        return currentSession_ ? currentSession_->controlChannel : nullptr;
    }
    bool setupTimerRunning() const { return setupTimer_.isActive(); }
    const ConnectAttemptLog& attemptLog() const { return attemptLog_; }
    const DeviceRecord& peerDeviceInfo() const { return peerDeviceInfo_; }

    // The peer-connection constraints and offer/answer constraints every session uses.
    static Json pcConstraints();
    static Json receiveOnConstraints();
    static Json receiveOffConstraints();

signals:
    // The peer's device was bound to the signed-in account: the device list is out of date.
    void peerBoundToAccount();

private:
    // A session's peer connection is being opened or is current: a new session ends it first.
    bool sessionUnderWay() const;

    void notify(const QString& title, const QString& text);
    void setProgress(double progress);
    // This device's record for the peer or the account; withPasswordHash adds a fresh bcrypt
    // hash of the connection password.
    DeviceRecord makeOwnDeviceInfo(bool withPasswordHash);
    QCoro::Task<> bindPeerToAccount(DeviceRecord peer);
    bool isCurrentSessionMessage(const Json& data) const;
    QCoro::Task<> addQueuedCandidates(std::shared_ptr<PeerSession> session);
    // The offer in flight is done with (answered, refused or given up): the one queued behind it
    // goes now.
    QCoro::Task<> settleOffer(std::shared_ptr<PeerSession> session);
    // Gives the current session's connection the peer's description from an "offer" or
    // "answer"; yields the session when it took it.
    QCoro::Task<std::shared_ptr<PeerSession>> applyRemoteDescription(Json data, QString kind);
    // Creates the local offer or answer, rewritten, and sets it; nothing when a step failed.
    QCoro::Task<std::optional<Json>> makeLocalDescription(std::shared_ptr<PeerConnection> pc,
                                                          bool offer, Json constraints);
    QCoro::Task<bool> sendAuthFail(QString to, QString desc);
    // Tells this device's user, once per burst, that someone seems to be guessing the password.
    void warnIfGuessing();
    // Whether the peer's check with this ticket is still wanted (the peer neither hung up nor
    // asked again since); forgets the check either way.
    bool takePendingCheck(const QString& peerId, quint64 ticket);
    // The peer hung up before its check ended: the check's result is not used.
    void dropPendingCheck(const QString& peerId, const QString& sessionId = {});
    void onSetupTimeout();

    void onIceCandidate(const std::weak_ptr<PeerSession>& session, const Json& candidate);
    void sendCandidate(const PeerSession& session, const Json& candidate);
    // The session's offer or answer went out: the candidates found meanwhile follow it.
    void sendHeldCandidates(const std::shared_ptr<PeerSession>& session);
    void onConnectionState(const std::shared_ptr<PeerConnection>& pc, PeerConnectionState state);
    void onRemoteTrack(const RemoteTrack& track);
    void onControlChannelState(const std::shared_ptr<PeerConnection>& pc, DataChannelState state);
    // The peer connection is lost: notice "连接已经断开" and a hang-up without "bye".
    void endLostSession();
    void onDataChannel(const std::weak_ptr<PeerSession>& session,
                       std::shared_ptr<DataChannel> channel);
    QCoro::Task<> releasePeerConnection(std::shared_ptr<PeerConnection> pc);
    // A data channel of its own for one file, on the current session's connection.
    QCoro::Task<std::shared_ptr<DataChannel>> openFileChannel(QString label, QString* error);
    // A set-up step failed: the half-made connection is released.
    QCoro::Task<> abandonPeerConnection(std::shared_ptr<PeerConnection> pc, QString step,
                                        QString error);

    void onControlChannelOpen();
    // Registers the parts' command handlers on the dispatcher and wires its gate.
    void wireCommands();
    QCoro::Task<> sendLocalDeviceInfo();
    QCoro::Task<> startRequestedMedia(RoutedCommand command, QString kind);
    // Starts the host service if it is off, then the media; false when nothing is shared.
    QCoro::Task<bool> shareThroughHostService(QString kind);
    // 发送本地桌面 / 本地摄像头: this side's media first, then the peer is asked to show them.
    QCoro::Task<> sendLocalMedia(QString kind);
    // The control panel's model and its menu, wired to this session.
    void makeControlPanel();
    // A new offer after a change of the local media (the host's side only).
    QCoro::Task<> renegotiate();

    AppController& appController_;
    ApiClient& api_;
    telmora::Messenger* messenger_;
    QPointer<Notifier> notifier_;
    QPointer<Router> router_;
    std::function<DeviceInfo()> deviceInfo_;
    Clock nowMs_;
    Timing timing_;
    QTimer setupTimer_;
    MediaClient media_;

    QString selfId_;
    QString connPwd_;
    QString peerId_;
    CallRole callRole_ = CallRole::None;
    double progress_ = 0.0;
    ConnectAttemptLog attemptLog_;
    std::unique_ptr<ConnPwdChecker> connPwdChecker_;  // when no check was given
    ConnPwdCheck checkConnPwd_;
    // A password check under way for a peer, by peer ID.
    struct PendingCheck {
        quint64 ticket = 0;
        QString sessionId;
    };
    std::map<QString, PendingCheck> pendingChecks_;
    quint64 checkTickets_ = 0;
    // An accepted peer is being bound (its session opened and offered): the host takes one
    // session at a time, so another accepted peer must wait until this one is done.
    bool bindingPeer_ = false;
    DeviceRecord peerDeviceInfo_;
    std::unique_ptr<SignallingClient> signalling_;
    std::map<QString, std::shared_ptr<PeerSession>> sessions_;
    std::shared_ptr<PeerSession> currentSession_;
    // The session whose createSession is opening its peer connection.
    QString pendingSessionId_;
    // Counts hang-ups, so that a set-up can tell it was hung up while it waited.
    quint64 hangups_ = 0;
    // Declared before the input and the menu, which hold on to it.
    std::unique_ptr<ControlPanelModel> panel_;
    std::unique_ptr<RemoteInputController> remoteInput_;
    std::unique_ptr<MenuActions> menu_;
    std::unique_ptr<LocalMedia> localMedia_;
    std::unique_ptr<HostService> hostService_;
    std::unique_ptr<HostActions> hostActions_;
    std::unique_ptr<SessionChat> chat_;
    std::unique_ptr<SessionFiles> files_;
    // Lives as long as the controller: the screen outlasts the sessions.
    std::unique_ptr<SessionTerminal> terminal_;
    std::unique_ptr<SessionShell> shell_;
    std::unique_ptr<CommandDispatcher> commands_;
};

// "CallRole.None" / "CallRole.Calling" / "CallRole.Called".
QString callRoleText(SessionController::CallRole role);

// The registered session controller (null when none is registered).
SessionController* findSessionController(ControllerRegistry& registry);

}  // namespace app
