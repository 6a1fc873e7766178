// A controlling side written from the protocol text alone, for whole-program tests that must not
// trust our own controller to speak the protocol: it signs in to the account server, registers a
// device, opens signalling, proves the host's connection password with a bcrypt hash, sets up a
// real WebRTC connection through the real media plug-in (in this process) and then sends, on the
// control channel and on data channels of its own, exactly the JSON and bytes its test writes.
// Nothing it sends is made by the app's classes.
//
// Every wait runs the event loop, so the plug-in's events keep coming while a test waits.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWebSocket>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "telmora/messenger.h"

namespace mediaplugin {
class MediaService;
}

namespace e2e {

class ScriptedPeer {
public:
    using Json = nlohmann::ordered_json;

    struct Server {
        QString restHost;  // "127.0.0.1:<port>"
        quint16 signalPort = 0;
    };

    // One data channel of the connection, opened by either side.
    struct Channel {
        QString label;
        QString state;  // "connecting", "open", "closing", "closed"
        bool openedByPeer = false;
        QStringList texts;  // text messages received, in order
        int binaries = 0;   // binary messages received
    };

    explicit ScriptedPeer(Server server);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // The account's session token (the caller signs in) makes this device the account's.
    // Registers a device with the server and takes the device ID it answers with.
    bool registerDevice(const std::string& token);
    // Asks the signalling server for TURN credentials, opens the WebSocket and announces this
    // device with "new".
    bool openSignalling();
    // Asks the host for a session with the password's bcrypt proof and negotiates the peer
    // connection; true once the connection is up and the host's control channel is open. A host
    // whose service is not on yet is asked again.
    bool connectTo(const QString& hostId, const QString& password, int timeoutMs = 60000);

    // One control command {"type", "cmd", "data", "version": "2"} to the host.
    bool sendCommand(const QString& type, const QString& cmd, const Json& data);
    // Waits for a command of this name from the host that is not one of the first `skip` of that
    // name; its data.
    std::optional<Json> waitForCommand(const QString& cmd, int skip = 0, int timeoutMs = 30000);
    // Commands of this name received so far.
    int commandCount(const QString& cmd) const;

    // Opens a data channel with this label; its ID once the plug-in made it (the channel may
    // not be open yet).
    std::optional<QString> openChannel(const QString& label);
    bool waitForState(const QString& channelId, const QString& state, int timeoutMs = 30000);
    bool sendBinary(const QString& channelId, const QByteArray& bytes);
    // Waits until the channel received at least `count` text messages.
    bool waitForTexts(const QString& channelId, int count, int timeoutMs = 30000);
    const Channel* channel(const QString& channelId) const;

    const QString& deviceId() const { return deviceId_; }
    // What went wrong last, for a test's failure message.
    const QString& lastError() const { return lastError_; }
    // Signalling messages received, as text, for a test's failure message.
    QStringList signallingLog() const { return signalling_; }

private:
    std::optional<Json> rest(const QByteArray& method, const QString& url, const Json& body,
                             const std::string& token = {});
    telmora::MethodResult call(const QString& method, const QVariantMap& arguments);
    void sendSignal(const QString& type, const Json& data);
    void onSignal(const QString& text);
    void onMediaEvent(const QString& event, const QVariantMap& payload);
    void answerOffer(const Json& description);
    void addRemoteCandidate(const Json& candidate);
    void sendAuth();
    bool fail(const QString& why);

    Server server_;
    std::unique_ptr<QObject> context_;  // owns the connections to Qt signals
    std::unique_ptr<telmora::Messenger> messenger_;
    std::unique_ptr<mediaplugin::MediaService> media_;
    QWebSocket socket_;
    QString deviceId_;
    QString hostId_;
    QString password_;
    QString sessionId_;
    QString peerConnection_;
    QString ownControl_;   // the "pc1-dc" this side made
    QString hostControl_;  // the "pc1-dc" the host made: the host reads commands there
    Json iceServers_ = Json::array();
    bool remoteDescriptionSet_ = false;
    std::vector<Json> pendingCandidates_;
    QString connectionState_;
    int authFailures_ = 0;
    std::map<QString, Channel> channels_;
    std::vector<Json> commands_;  // control commands from the host, in order
    QStringList signalling_;
    QString lastError_;
};

}  // namespace e2e
