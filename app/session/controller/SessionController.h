// The remote-session controller, one per process and present on both ends of a session: the
// controlling side (role Calling) and the controlled side, the host (role Called).
//
// It holds the signalling connection (SessionController.cpp), the messages and set-up of a
// session (SessionMessages.cpp), the session's peer connection (PeerConnectionSetup.cpp) and the
// host service with its password check (HostService.cpp). The media plug-in is reached only
// through its channel.
#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/core/models/DeviceModels.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Controller.h"
#include "app/pages/device/registration/DeviceInfo.h"
#include "app/session/auth/ConnPwdCheck.h"
#include "app/session/auth/ConnectAttemptLog.h"
#include "app/session/chat/SessionChat.h"
#include "app/session/commands/ChannelCommand.h"
#include "app/session/commands/CommandDispatcher.h"
#include "app/session/commands/CommandRoutes.h"
#include "app/session/controller/SessionViewFlags.h"
#include "app/session/controller/SignallingEndpoints.h"
#include "app/session/host/HostInput.h"
#include "app/session/host/HostPointerReader.h"
#include "app/session/host/SystemCommands.h"
#include "app/session/input/RemoteInputController.h"
#include "app/session/media/MediaClient.h"
#include "app/session/menu/SessionMenu.h"
#include "app/session/setup/PeerSession.h"
#include "app/session/signalling/SignallingSocket.h"
#include "app/session/signalling/SignedMessage.h"
#include "telmora/messenger.h"

namespace app {

class ApiClient;
class AppController;
class AppCrypto;
class ControllerRegistry;
class Notifier;
class Router;
struct UseRecord;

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
    Q_PROPERTY(SignalingState signalingState READ signalingState NOTIFY signalingStateChanged)
    Q_PROPERTY(bool signallingOpen READ signallingOpen NOTIFY signalingStateChanged)
    Q_PROPERTY(bool serviceIsOpen READ serviceIsOpen NOTIFY refreshed)
    Q_PROPERTY(double progress READ progress NOTIFY refreshed)
    Q_PROPERTY(CallRole callRole READ callRole NOTIFY refreshed)
    Q_PROPERTY(QString selfId READ selfId NOTIFY refreshed)
    Q_PROPERTY(QString connPwd READ connPwd NOTIFY refreshed)
    Q_PROPERTY(bool warningDontShowAgain READ warningDontShowAgain NOTIFY refreshed)
    Q_PROPERTY(QUrl serviceWarningImage READ serviceWarningImage CONSTANT)
    // The control panel page's layers.
    Q_PROPERTY(bool controlledSide READ controlledSide NOTIFY refreshed)
    Q_PROPERTY(bool statusPanelVisible READ statusPanelVisible NOTIFY refreshed)
    Q_PROPERTY(bool remoteVideoShown READ remoteVideoShown NOTIFY refreshed)
    Q_PROPERTY(bool menuVisible READ menuVisible NOTIFY refreshed)
    Q_PROPERTY(double fittedVideoWidth READ fittedVideoWidth NOTIFY refreshed)
    Q_PROPERTY(double fittedVideoHeight READ fittedVideoHeight NOTIFY refreshed)
    // The host's screen size as it reported it: the video item cuts the capture's bars by it.
    Q_PROPERTY(QSizeF remoteScreenSize READ remoteScreenSize NOTIFY refreshed)
    Q_PROPERTY(QString remoteVideoTrackId READ remoteVideoTrackId NOTIFY refreshed)
    Q_PROPERTY(bool observerMode READ observerMode NOTIFY refreshed)
    Q_PROPERTY(bool permissionsVisible READ permissionsVisible NOTIFY refreshed)
    Q_PROPERTY(double videoScale READ videoScale NOTIFY refreshed)
    Q_PROPERTY(bool chatVisible READ chatVisible NOTIFY refreshed)
    Q_PROPERTY(bool mousePadMode READ mousePadMode NOTIFY refreshed)
    Q_PROPERTY(bool keyboardRowVisible READ keyboardRowVisible NOTIFY refreshed)
    // The function menu: main rail, the selected entry's sub rail (empty unless it has two or
    // more entries), the selections (-1 for none) and whether every label shows.
    Q_PROPERTY(QVariantList mainMenu READ mainMenuView NOTIFY menuChanged)
    Q_PROPERTY(QVariantList subMenu READ subMenuView NOTIFY menuChanged)
    Q_PROPERTY(int selectedMenuEntry READ selectedMenuIndex NOTIFY menuChanged)
    Q_PROPERTY(int selectedSubEntry READ selectedSubIndex NOTIFY menuChanged)
    Q_PROPERTY(bool menuLabelsShown READ menuLabelsShown NOTIFY menuChanged)
    Q_PROPERTY(app::RemoteInputController* remoteInput READ remoteInput CONSTANT)
    Q_PROPERTY(app::PermissionGate* permissionGate READ permissionGate CONSTANT)
    // The app-state controller, for the permission layer.
    Q_PROPERTY(QObject* appState READ appStateObject CONSTANT)
public:
    enum class SignalingState { ConnectionOpen, ConnectionClosed };
    Q_ENUM(SignalingState)
    enum class CallRole { None, Calling, Called };
    Q_ENUM(CallRole)
    // How startHostService asks the local user first.
    enum class ServiceStart {
        AskWhenWarned,  // the warning dialog when the warning flag is set, else start
        Force,          // start without asking
        AlwaysAsk,      // a peer asked: the local user decides, whatever the flag says
    };

    using Clock = std::function<qint64()>;

    // Silence after which an open connection counts as lost.
    static constexpr qint64 kSilenceLimitMs = 20000;
    // A connect that has neither opened nor failed after this long is given up and replaced.
    static constexpr qint64 kPendingConnectLimitMs = 20000;
    static constexpr int kTurnTimeoutMs = 10000;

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
    // clock and a long watchdog interval, and tick by calling connectSignalling().
    SessionController(Dependencies dependencies, Clock nowMs = {},
                      SessionTiming timing = SessionTiming(), QObject* parent = nullptr);
    ~SessionController() override;

    // The navigation that hang-up and a connected session use; set once the root view has it.
    void attachRouter(Router* router);

    // ---- signalling ----

    // The hook for this device's registration: takes the device's ID and connection password
    // and starts signalling.
    void startSignallingFor(const DeviceRecord& device);
    // Takes selfId/connPwd from this device's record, connects and starts the watchdog. Only the
    // first call does this; later calls take the record's values again and refresh.
    void createId();
    // One watchdog tick: (re)connects a closed connection, closes a silent one, and asks for
    // the TURN credentials again while none are cached. Does nothing without a device ID.
    void connectSignalling();
    void onSignallingOpen();
    void onSignallingMessage(const QByteArray& text);
    void onSignallingClosed(int code, const QString& reason);
    // Signs data + ts with the app's key and sends the message; yields whether it was sent
    // (nothing is sent when signing fails or there is no connection).
    QCoro::Task<bool> sendSignedSignal(QString type, Json data);
    // GET of the TURN credential URL (certificates checked, 10 s time-out); the decoded answer
    // when it is a JSON object, else nothing.
    QCoro::Task<std::optional<Json>> requestTurnCredential();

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

    // ---- local media ----

    // The screen of this device at the capture size and frame rate (an earlier one is stopped
    // first); yields whether there is a screen stream now.
    QCoro::Task<bool> startScreenStream();
    // The camera, when there is one; yields whether there is a camera stream now.
    QCoro::Task<bool> startCameraStream();
    // "screen": a screen stream unless one runs; "camera": the camera opened again.
    QCoro::Task<> checkStreamAlive(QString kind);
    // Sends this device's screen or camera to the peer and offers the new media.
    QCoro::Task<> startMediaAndOffer(QString kind);
    // The video sender sends the stream's video (the screen's or the camera's).
    QCoro::Task<> addOrReplaceVideoTracks(QString kind);
    // The microphone on the audio sender, and a new offer; the microphone stream is kept so
    // that stopAudio and hang-up can stop it.
    QCoro::Task<> startAudio();
    // Detaches the audio sender and stops the microphone.
    QCoro::Task<> stopAudio();
    // The menu's microphone entry: on when off, off when on.
    Q_INVOKABLE void toggleMicrophone();
    const std::optional<LocalStream>& microphoneStream() const { return microphoneStream_; }
    const std::optional<LocalStream>& screenStream() const { return screenStream_; }
    const std::optional<LocalStream>& cameraStream() const { return cameraStream_; }
    // The tracks the two senders send ("" for none).
    const QString& videoSenderTrack() const { return videoSenderTrack_; }
    const QString& audioSenderTrack() const { return audioSenderTrack_; }

    // ---- host service ----

    QCoro::Task<> startHostService(ServiceStart mode = ServiceStart::AskWhenWarned);
    QCoro::Task<> stopHostService();
    // The check 2 s after start: on a desktop platform whose device permission "serviceIsOpen"
    // is on, the service starts by itself (without the warning).
    void updateTMServiceStatus();
    // The answers of the host-service warning dialog.
    Q_INVOKABLE void confirmHostServiceWarning();
    Q_INVOKABLE void cancelHostServiceWarning();
    Q_INVOKABLE void toggleWarningDontShowAgain();
    bool warningShown() const { return warningShown_; }
    const QUrl& serviceWarningImage() const { return serviceWarningImage_; }

    // ---- the control panel page ----

    bool controlledSide() const { return callRole_ == CallRole::Called; }
    bool statusPanelVisible() const { return view_.statusPanelVisible; }
    bool remoteVideoShown() const { return view_.remoteVideoShown; }
    bool menuVisible() const { return view_.menuVisible; }
    double fittedVideoWidth() const { return video_.fittedVideoWidth; }
    double fittedVideoHeight() const { return video_.fittedVideoHeight; }
    QSizeF remoteScreenSize() const {
        return QSizeF(video_.remoteScreenWidth, video_.remoteScreenHeight);
    }
    // The remote video track the page shows ("" before one arrives).
    const QString& remoteVideoTrackId() const { return remoteVideoTrackId_; }
    // The menu button: shows or hides the menu rails.
    Q_INVOKABLE void toggleMenu();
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
    // Closes the page's overlays and the video before a menu action.
    Q_INVOKABLE void hideOverlays();
    QCoro::Task<> stopScreenShare();
    // Stops sending the camera and releases it.
    QCoro::Task<> stopCamera();
    QCoro::Task<> switchCamera();
    QCoro::Task<> applyVideoSize(QString size);
    QCoro::Task<> applyVideoFps(QString fps);
    void applyRemoteScreenSize(const Json& data);
    // The page's size in logical pixels, for fitting the remote video.
    Q_INVOKABLE void setLocalViewSize(double width, double height);
    // Fits the peer's screen into the local view: full height in a landscape view, full width
    // otherwise; sets the scale pointer positions are divided by.
    void fitRemoteVideo();
    // Observer (watch only) or control mode; leaving observer mode asks the host for input.
    Q_INVOKABLE void toggleObserverMode();
    // Starts the host service when the rule says so and waits for it; yields whether it is on.
    QCoro::Task<bool> startHostServiceAndWait(ServiceStart mode);

    // ---- the function menu ----

    // The control panel page starts: a new menu for this side's role, input back at its start.
    Q_INVOKABLE void startControlPanel();
    Q_INVOKABLE void chooseMenuEntry(int index);
    Q_INVOKABLE void chooseSubEntry(int index);
    // A main entry's action: a use record (signed in only), the overlays closed, then the
    // action's layer, command or confirmation.
    QCoro::Task<> handleMenuAction(QString action);
    // The confirmation dialog's "确定" for a power, restart, lock or Ctrl+Alt+Del action.
    Q_INVOKABLE void confirmMenuAction(const QString& action);
    // The resolution and frame-rate sheets: ask the host for another capture.
    Q_INVOKABLE void requestVideoSize(const QString& size);
    Q_INVOKABLE void requestVideoFps(const QString& fps);
    // Adds the entries that follow the peer's platform (controlling side only).
    void addRemoteOsMenuItems();
    void toggleMenuLabels();
    void toggleMouseMode();
    void toggleSoftKeyboard();
    void toggleRemoteAudio();
    const Menu& mainMenu() const { return mainMenu_; }
    RemoteInputController* remoteInput() const { return remoteInput_.get(); }
    QObject* appStateObject() const;

    // ---- chat ----

    SessionChat& chat() { return *chat_; }

    // ---- the host's input, system commands and clipboard ----

    // Loads the native input library beside the program unless one was given.
    void loadInputLibrary();
    void executeMouseInput(const Json& data);
    // keyText: an older peer's key message, handed on as it came.
    void executeKeyInput(const Json& data, const std::optional<QString>& keyText);
    // Tells the peer this screen's size; false when the library cannot say.
    bool sendScreenSize();
    QCoro::Task<> powerOffMachine();
    QCoro::Task<> rebootMachine();
    QCoro::Task<> lockWorkstation();
    // The confirmation of 关机 / 重启 on the controlling side: "powerDown" or "reboot".
    Q_INVOKABLE void confirmPowerAction(const QString& action);
    // The app came back to the foreground (or went away): a side that shares its media sends
    // its clipboard text when it changed.
    Q_INVOKABLE void syncClipboardOnResume(bool resumed);
    void applyRemoteClipboard(const QString& text);

    // ---- the platform's native calls ----

    // The answer of the native channel; a platform error is logged and answers an empty value,
    // any other failure (no handler on this platform: "not implemented") is the caller's.
    QCoro::Task<telmora::MethodResult> invokeNative(QString method, QVariantMap arguments);

    // ---- state ----

    SignalingState signalingState() const { return signalingState_; }
    bool signallingOpen() const { return signalingState_ == SignalingState::ConnectionOpen; }
    CallRole callRole() const { return callRole_; }
    bool serviceIsOpen() const { return serviceIsOpen_; }
    double progress() const { return progress_; }
    const QString& selfId() const { return selfId_; }
    const QString& connPwd() const { return connPwd_; }
    const QString& peerId() const { return peerId_; }
    qint64 lastMessageAt() const { return lastMessageAt_; }
    const std::optional<Json>& turnAnswer() const { return turnAnswer_; }
    const Json& iceConfig() const { return iceConfig_; }
    const SignallingSocket* signallingSocket() const { return signallingSocket_.get(); }
    bool watchdogRunning() const { return watchdog_.isActive(); }
    bool connectPending() const { return connectStartedAt_.has_value(); }
    bool turnRequestPending() const { return turnRequestPending_; }
    const std::map<QString, std::shared_ptr<PeerSession>>& sessions() const { return sessions_; }
    const std::shared_ptr<PeerSession>& currentSession() const { return currentSession_; }
    const std::shared_ptr<PeerConnection>& peerConnection() const { return peerConnection_; }
    const std::shared_ptr<DataChannel>& controlChannel() const { return controlChannel_; }
    bool mediaStarted() const { return mediaStarted_; }
    bool microphoneOn() const { return microphoneOn_; }
    bool warningDontShowAgain() const { return warningDontShowAgain_; }
    bool setupTimerRunning() const { return setupTimer_.isActive(); }
    const ConnectAttemptLog& attemptLog() const { return attemptLog_; }
    const SessionViewFlags& view() const { return view_; }
    const SessionVideoSettings& video() const { return video_; }
    const DeviceRecord& peerDeviceInfo() const { return peerDeviceInfo_; }
    bool observerMode() const { return view_.observerMode; }
    bool permissionsVisible() const { return view_.permissionsVisible; }
    double videoScale() const { return video_.videoScale; }
    bool chatVisible() const { return view_.chatVisible; }
    bool mousePadMode() const { return view_.mousePadMode; }
    bool keyboardRowVisible() const { return view_.keyboardRowVisible; }
    bool menuLabelsShown() const { return view_.menuLabelsShown; }
    int selectedMenuIndex() const { return view_.selectedMenuEntry.value_or(-1); }
    int selectedSubIndex() const { return view_.selectedSubEntry.value_or(-1); }
    QVariantList mainMenuView() const;
    QVariantList subMenuView() const;

    // Receives every readable signalling message after the controller has acted on it.
    std::function<void(const ReceivedMessage&)> messageObserver;

    // The peer-connection constraints and offer/answer constraints every session uses.
    static Json pcConstraints();
    static Json receiveOnConstraints();
    static Json receiveOffConstraints();

signals:
    void signalingStateChanged();
    // The host-service warning dialog is to be shown (see the confirm/cancel answers).
    void hostServiceWarningRequested();
    // A start of the host service has ended, on or not (or its warning was cancelled).
    void serviceStartSettled();
    // The peer's device was bound to the signed-in account: the device list is out of date.
    void peerBoundToAccount();
    // A power, restart, lock or Ctrl+Alt+Del entry asks "确定要执行操作吗?" first.
    void confirmationRequested(const QString& action);
    void videoSizeSheetRequested();
    void videoFpsSheetRequested();
    // The rails' menu (entries, selection or labels) differs from what they show.
    void menuChanged();

private:
    // What the rails show; compared at each refresh so that they rebuild their rows only when the
    // menu itself changed, not on every other change (a pointer event, a progress step).
    struct MenuShown {
        QVariantList main;
        QVariantList sub;
        int selectedMain = -1;
        int selectedSub = -1;
        bool labels = true;
        bool operator==(const MenuShown&) const = default;
    };
    void notifyMenuIfChanged();

    void setSignalingState(SignalingState state);
    void startConnect();
    QCoro::Task<> fetchTurnCredential();
    // No TURN answer yet, or the one cached is halfway through its lifetime.
    bool turnCredentialsDue() const;
    QCoro::Task<> announceOnline();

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
    void onDataChannel(std::shared_ptr<DataChannel> channel);
    QCoro::Task<> releasePeerConnection(std::shared_ptr<PeerConnection> pc);
    // A set-up step failed: the half-made connection is released.
    QCoro::Task<> abandonPeerConnection(std::shared_ptr<PeerConnection> pc, QString step,
                                        QString error);

    QCoro::Task<> startService();
    // A service start has ended (on or not): waiting requests go on.
    void settleServiceStart();
    void onControlChannelOpen();
    // Registers the parts' command handlers on the dispatcher and wires its gate.
    void wireCommands();
    QCoro::Task<> sendLocalDeviceInfo();
    // Runs a power or lock action's program, when this platform has one.
    QCoro::Task<> runSystemAction(SystemAction action);
    // Restarts the screen capture with the current size and frame rate and offers it again.
    QCoro::Task<> restartScreenShare();
    QCoro::Task<> startRequestedMedia(RoutedCommand command, QString kind);
    // Starts the host service if it is off, then the media; false when nothing is shared.
    QCoro::Task<bool> shareThroughHostService(QString kind);
    // 发送本地桌面 / 本地摄像头: this side's media first, then the peer is asked to show them.
    QCoro::Task<> sendLocalMedia(QString kind);
    void runSubAction(const QString& action);
    const MenuItem* selectedMainEntry() const;
    MenuItem* selectedSubItem();
    UseRecord useRecordFor(const QString& action) const;
    // The pointer and key input follow the view state (observer mode, scale, keyboard row).
    void syncRemoteInput();
    // Whether the video sender sends this stream's video.
    bool videoSenderSends(const std::optional<LocalStream>& stream) const;
    // The video sender stops when it sends this stream's video.
    QCoro::Task<> detachVideoSenderFrom(const std::optional<LocalStream>& stream);
    QCoro::Task<> addOrReplaceTrack(LocalTrack track);
    // A new offer after a change of the local media (the host's side only).
    QCoro::Task<> renegotiate();
    // Stops a capture stream and forgets it.
    QCoro::Task<> releaseStream(std::optional<LocalStream>& stream);

    AppController& appController_;
    AppCrypto& crypto_;
    ApiClient& api_;
    telmora::Messenger* messenger_;
    QPointer<Notifier> notifier_;
    QPointer<Router> router_;
    SignallingEndpoints endpoints_;
    std::function<DeviceInfo()> deviceInfo_;
    QUrl serviceWarningImage_;
    Clock nowMs_;
    Timing timing_;
    QTimer watchdog_;
    QTimer setupTimer_;
    QNetworkAccessManager network_;
    MediaClient media_;

    bool serviceIsOpen_ = false;
    qint64 lastMessageAt_ = 0;
    QString selfId_;
    QString connPwd_;
    QString peerId_;
    CallRole callRole_ = CallRole::None;
    SignalingState signalingState_ = SignalingState::ConnectionClosed;
    std::shared_ptr<PeerConnection> peerConnection_;
    std::shared_ptr<DataChannel> controlChannel_;
    bool mediaStarted_ = false;
    bool microphoneOn_ = false;
    bool remoteSoundOn_ = false;
    bool cameraFacingFlag_ = true;
    SessionVideoSettings video_;
    SessionViewFlags view_;
    MenuShown menuShown_;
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
    bool warningDontShowAgain_ = false;
    bool warningShown_ = false;
    DeviceRecord peerDeviceInfo_;
    QString remoteVideoTrackId_;
    std::optional<LocalStream> screenStream_;
    std::optional<LocalStream> cameraStream_;
    std::optional<LocalStream> microphoneStream_;
    QString videoSenderTrack_;
    QString audioSenderTrack_;
    std::unique_ptr<SignallingSocket> signallingSocket_;
    std::optional<qint64> connectStartedAt_;  // a connect is under way since then
    std::optional<Json> turnAnswer_;
    std::optional<qint64> turnRefreshAtMs_;  // none: the answer is kept for the run
    bool turnRequestPending_ = false;
    std::map<QString, std::shared_ptr<PeerSession>> sessions_;
    std::shared_ptr<PeerSession> currentSession_;
    // The session whose createSession is opening its peer connection.
    QString pendingSessionId_;
    // Counts hang-ups, so that a set-up can tell it was hung up while it waited.
    quint64 hangups_ = 0;
    Json iceConfig_;
    // "linux", "windows", "android", ...: chooses the input path and the system commands.
    std::string platform_;
    std::shared_ptr<HostInput> hostInput_;
    // The peer's pointer commands on their way to hostInput_.
    HostPointerReader hostPointer_;
    std::shared_ptr<ProcessRunner> processRunner_;
    quint64 serviceStartsSettled_ = 0;
    std::optional<QString> lastSentClipboard_;
    Menu mainMenu_;
    std::unique_ptr<RemoteInputController> remoteInput_;
    std::unique_ptr<SessionChat> chat_;
    std::unique_ptr<CommandDispatcher> commands_;
};

// "SignalingState.ConnectionOpen" / "SignalingState.ConnectionClosed".
QString signalingStateText(SessionController::SignalingState state);
// "CallRole.None" / "CallRole.Calling" / "CallRole.Called".
QString callRoleText(SessionController::CallRole role);

// The registered session controller (null when none is registered).
SessionController* findSessionController(ControllerRegistry& registry);

}  // namespace app
