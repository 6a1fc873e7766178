/*
 * Plays the controlling side of a remote session without the app's window: it registers a device
 * over REST, signs on to signalling, negotiates a peer connection through the media plugin and
 * exchanges commands over data channels. The calls build on each other: registerDevice yields the
 * device ID that openSignalling announces, and openSignalling fetches the ICE servers that
 * connectTo uses. Socket messages arrive in onSignal and plugin events in onMediaEvent; both
 * update shared members, which the waiting methods poll. Failures return false or nothing and
 * leave the reason in lastError_.
 */
#include "tests/e2e/support/scripted_peer.h"

#include <crypt.h>

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "plugins/media/media_service.h"
#include "tests/support/qt_wait.h"

namespace e2e {

namespace {

const QString kMediaChannel = QStringLiteral("telmora/media");
const QString kControlLabel = QStringLiteral("pc1-dc");
// Compared in full with the "desc" of a refusal in onSignal: if the host's wording differs, the
// request is not repeated.
const QString kServiceOff = QStringLiteral("受控方未开启服务，请对方开启后重试");

// Adds the development CA to the default ones instead of replacing them. REST requests and the
// signalling socket both need it to accept the local server's certificate.
QSslConfiguration trustingDevCa() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(TM_DEV_KEYS_DIR "/ca.pem")));
    return tls;
}

QString text(const ScriptedPeer::Json& json) {
    return QString::fromStdString(json.dump());
}

// A missing key, a value that is not a string and a json that is not an object all give "", so
// callers can read unchecked messages without an exception.
std::string textOf(const ScriptedPeer::Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) {
        return {};
    }
    return object[key].get<std::string>();
}

// A bcrypt hash of the password with a fresh salt, prefix "$2a" and cost 10.
QString bcryptProof(const QString& password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes passed in, the library draws the salt from the system itself.
    if (!crypt_gensalt_rn("$2a$", 10, nullptr, 0, setting, sizeof setting)) {
        return {};
    }
    crypt_data data{};
    const char* hash = crypt_rn(password.toUtf8().constData(), setting, &data, sizeof data);
    // crypt_rn can report failure by a null pointer or by a string starting with '*'; both become
    // an empty proof.
    return hash && hash[0] != '*' ? QString::fromLatin1(hash) : QString();
}

}  // namespace

// The handlers are tied to context_, not to the socket or messenger alone, so that destroying that
// one object cuts them all off. The media service works on the messenger it is given here, so the
// messenger is made first.
ScriptedPeer::ScriptedPeer(Server server)
    : server_(std::move(server)),
      context_(std::make_unique<QObject>()),
      messenger_(std::make_unique<telmora::Messenger>()),
      media_(std::make_unique<mediaplugin::MediaService>(messenger_.get(), nullptr)) {
    socket_.setSslConfiguration(trustingDevCa());
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, context_.get(),
                     [this](const QString& message) { onSignal(message); });
    QObject::connect(messenger_.get(), &telmora::Messenger::eventReceived, context_.get(),
                     [this](const QString& channel, const QString& event, const QVariant& payload) {
                         if (channel == kMediaChannel) {
                             onMediaEvent(event, payload.toMap());
                         }
                     });
}

ScriptedPeer::~ScriptedPeer() {
    // Goes first: disposing of the peer connection below waits for an answer, and events arriving
    // meanwhile must not reach the handlers any more. It also drops a pending repeat of the auth
    // request.
    context_.reset();
    socket_.close();
    if (!peerConnection_.isEmpty()) {
        call(QStringLiteral("disposePeerConnection"), {{"peerConnectionId", peerConnection_}});
    }
    // The service holds a pointer to the messenger and therefore goes before it.
    media_.reset();
    messenger_.reset();
}

// Returns false so that a caller can record the reason and fail in one expression, as in "return
// sent.ok() || fail(...)".
bool ScriptedPeer::fail(const QString& why) {
    lastError_ = why;
    return false;
}

// Waits in a local event loop for up to 20 seconds. The HTTP status is not looked at: an error
// answer whose body is a JSON object is returned like any other, and the caller has to check the
// fields.
std::optional<ScriptedPeer::Json> ScriptedPeer::rest(const QByteArray& method, const QString& url,
                                                     const Json& body, const std::string& token) {
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(trustingDevCa());
    if (!token.empty()) {
        request.setRawHeader("x-token", QByteArray::fromStdString(token));
    }
    QByteArray payload;
    // A null body means no payload and no content type, as for the GET in openSignalling.
    if (!body.is_null()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/json; charset=utf-8"));
        payload = QByteArray::fromStdString(body.dump());
    }
    QNetworkReply* reply = network.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // After a timeout the answer stays empty, which does not parse, so it ends in the same failure
    // as a malformed answer.
    const QByteArray answer = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->deleteLater();
    Json json = Json::parse(answer.begin(), answer.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        lastError_ = QStringLiteral("%1 %2 answered %3")
                         .arg(QString::fromLatin1(method), url, QString::fromUtf8(answer));
        return std::nullopt;
    }
    return json;
}

bool ScriptedPeer::registerDevice(const std::string& token) {
    // The device record with its keys; what this side does not know is null.
    Json record = Json::object();
    for (const char* key : {"uuid", "connId", "connPwd", "cryptConnPwd", "name", "hostName",
                            "platform", "systemVersion"}) {
        record[key] = nullptr;
    }
    record["name"] = "scripted peer";
    record["hostName"] = "scripted peer";
    record["platform"] = "linux";
    const auto answer =
        rest("POST", QStringLiteral("https://%1/api/base/createDeviceByApp").arg(server_.restHost),
             record, token);
    if (!answer) {
        return false;
    }
    // Indexing a missing "data" adds a null, from which textOf makes "", so an answer without a
    // device ends in the check below.
    const std::string connId = textOf((*answer)["data"], "connId");
    if (connId.empty()) {
        return fail(QStringLiteral("no device ID in ") + text(*answer));
    }
    deviceId_ = QString::fromStdString(connId);
    return true;
}

// Needs the device ID from registerDevice. Credentials come first, then the socket, then the "new"
// message; success means that the server has answered with its peers, not merely that the socket
// is open.
bool ScriptedPeer::openSignalling() {
    const QString base = QStringLiteral("127.0.0.1:%1").arg(server_.signalPort);
    const auto turn = rest(
        "GET", QStringLiteral("https://%1/api/turn?service=turn&username=telmora-remote").arg(base),
        Json());
    if (!turn || !(*turn)["uris"].is_array() || (*turn)["uris"].empty()) {
        return fail(QStringLiteral("no TURN answer: ") + lastError_);
    }
    // Only the first of the offered URIs is used.
    iceServers_ = Json::array({Json{{"urls", (*turn)["uris"][0]},
                                    {"username", (*turn)["username"]},
                                    {"credential", (*turn)["password"]}}});
    bool ended = false;
    // The connection below writes to a local variable, so it is bound to a local object and ends
    // with this function. Through it a refused connection ends the wait at once instead of after
    // 20 seconds.
    QObject guard;
    QObject::connect(&socket_, &QWebSocket::disconnected, &guard, [&ended] { ended = true; });
    socket_.open(QUrl(QStringLiteral("wss://%1/ws").arg(base)));
    tmtest::waitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState || ended; },
                      20000);
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        return fail(QStringLiteral("signalling did not open: ") + socket_.errorString());
    }
    // Only messages logged from here on count, so an older "peers" cannot pass for the answer to
    // this "new".
    const qsizetype before = signalling_.size();
    sendSignal(QStringLiteral("new"), Json{{"name", deviceId_.toStdString()},
                                           {"id", deviceId_.toStdString()},
                                           {"user_agent", "test"}});
    const bool answered = tmtest::waitUntil(
        [&] {
            for (qsizetype i = before; i < signalling_.size(); ++i) {
                if (signalling_[i].contains(QLatin1String("\"peers\""))) {
                    return true;
                }
            }
            return false;
        },
        20000);
    return answered || fail(QStringLiteral("no \"peers\" after \"new\""));
}

void ScriptedPeer::sendSignal(const QString& type, const Json& data) {
    Json message = Json::object();
    message["type"] = type.toStdString();
    message["data"] = data;
    message["ts"] = std::to_string(QDateTime::currentMSecsSinceEpoch());
    // Nobody on the way holds this side's public key: the signature is not checked.
    message["sign"] = "";
    socket_.sendTextMessage(text(message));
}

// Turns the messenger's callback into a plain return value. Events are handled while it waits, so
// onSignal and onMediaEvent can change members before it returns; a timeout becomes a failed
// result.
telmora::MethodResult ScriptedPeer::call(const QString& method, const QVariantMap& arguments) {
    std::optional<telmora::MethodResult> answer;
    messenger_->invokeMethod(kMediaChannel, method, arguments,
                             [&answer](const telmora::MethodResult& result) { answer = result; });
    if (!tmtest::waitUntil([&answer] { return answer.has_value(); }, 20000)) {
        return telmora::MethodResult::failure(QStringLiteral("no answer to %1").arg(method));
    }
    return *answer;
}

// Prepares the peer connection and this side's control channel, asks the host for a session and
// waits until everything is open. Needs openSignalling before it, for the socket and the ICE
// servers.
bool ScriptedPeer::connectTo(const QString& hostId, const QString& password, int timeoutMs) {
    hostId_ = hostId;
    password_ = password;
    // The host's ID comes first: host "111" and device "222" give "111-222".
    sessionId_ = hostId + QLatin1Char('-') + deviceId_;
    QVariantList servers;
    for (const Json& server : iceServers_) {
        servers << QVariantMap{
            {"urls", QString::fromStdString(textOf(server, "urls"))},
            {"username", QString::fromStdString(textOf(server, "username"))},
            {"credential", QString::fromStdString(textOf(server, "credential"))}};
    }
    const QVariantMap configuration{{"iceServers", servers},
                                    {"sdpSemantics", "unified-plan"},
                                    // Only the relay: the session goes through coturn, as one
                                    // across networks would.
                                    {"iceTransportPolicy", "relay"}};
    const QVariantMap constraints{
        {"mandatory", QVariantMap{}},
        {"optional", QVariantList{QVariantMap{{"DtlsSrtpKeyAgreement", true}}}}};
    const telmora::MethodResult created =
        call(QStringLiteral("createPeerConnection"),
             {{"configuration", configuration}, {"constraints", constraints}});
    if (!created.ok()) {
        return fail(QStringLiteral("createPeerConnection: ") + created.error().message);
    }
    // onMediaEvent drops events of any other peer connection, so this ID has to be stored before
    // the steps below cause events.
    peerConnection_ = created.value().toMap().value(QStringLiteral("peerConnectionId")).toString();
    for (const char* kind : {"audio", "video"}) {
        const telmora::MethodResult added = call(
            QStringLiteral("addTransceiver"),
            {{"peerConnectionId", peerConnection_}, {"kind", kind}, {"direction", "sendrecv"}});
        if (!added.ok()) {
            return fail(QStringLiteral("addTransceiver: ") + added.error().message);
        }
    }
    const std::optional<QString> control = openChannel(kControlLabel);
    if (!control) {
        return false;
    }
    ownControl_ = *control;

    // Comes after the whole setup because an offer may follow, and answerOffer works on the peer
    // connection made above.
    sendAuth();
    // Each side opens a control channel of its own, and both must be open. The host's is known
    // only after its "dataChannel" event, so its ID is checked before it is used as a key.
    const bool up = tmtest::waitUntil(
        [&] {
            return connectionState_ == QLatin1String("connected") && !hostControl_.isEmpty() &&
                   channels_[hostControl_].state == QLatin1String("open") &&
                   channels_[ownControl_].state == QLatin1String("open");
        },
        timeoutMs);
    if (!up) {
        return fail(QStringLiteral("no connection (state \"%1\", host channel \"%2\"); "
                                   "signalling:\n%3")
                        .arg(connectionState_, hostControl_, signalling_.join('\n')));
    }
    // What a controller says once its control channel is open: who it is. The home folder is one
    // no real device has.
    Json device = Json::object();
    device["uuid"] = "";
    device["connId"] = deviceId_.toStdString();
    device["cryptConnPwd"] = "";
    device["name"] = "scripted peer";
    device["hostName"] = "scripted peer";
    device["home"] = "/nonexistent-scripted-home";
    device["platform"] = "linux";
    return sendCommand(QStringLiteral("system"), QStringLiteral("remoteDeviceInfo"), device);
}

// Each request carries a newly salted hash, so a repeated one differs from the last even with the
// same password.
void ScriptedPeer::sendAuth() {
    const QString proof = bcryptProof(password_);
    sendSignal(QStringLiteral("auth"), Json{{"to", hostId_.toStdString()},
                                            {"from", deviceId_.toStdString()},
                                            {"cryptConnPwd", proof.toStdString()},
                                            {"session_id", sessionId_.toStdString()}});
}

void ScriptedPeer::onSignal(const QString& message) {
    // The log serves error texts and the search for "peers" in openSignalling, which therefore
    // sees only the first 300 characters. Parsing below uses the whole message.
    signalling_ << message.left(300);
    const Json json = Json::parse(message.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return;
    }
    const std::string type = textOf(json, "type");
    // Everything handled below has an object as its data; other messages, malformed ones included,
    // leave no trace but the log entry.
    if (!json.contains("data") || !json["data"].is_object()) {
        return;
    }
    const Json& data = json["data"];
    if (type == "offer") {
        answerOffer(data.value("description", Json()));
    } else if (type == "candidate") {
        addRemoteCandidate(data.value("candidate", Json()));
    } else if (type == "authFail") {
        // Counted before the test, so from zero the twentieth refusal is the last: at most 19
        // repeats, 1.5 seconds apart, or 28.5 seconds of pauses. Refusals for other reasons are
        // counted but not repeated.
        ++authFailures_;
        // The host switches its service on by itself shortly after its start: ask again then.
        if (QString::fromStdString(textOf(data, "desc")) == kServiceOff && authFailures_ < 20) {
            QTimer::singleShot(1500, context_.get(), [this] { sendAuth(); });
        }
    }
}

// Runs as a chain of callbacks: remote description, held candidates, answer, local description,
// then the signal to the host. It is started from a message handler, so it does not block in
// call(). A failed step ends the chain and sends nothing, and connectTo then runs into its
// timeout.
void ScriptedPeer::answerOffer(const Json& description) {
    const QVariantMap remote{{"sdp", QString::fromStdString(textOf(description, "sdp"))},
                             {"type", QString::fromStdString(textOf(description, "type"))}};
    const QVariantMap receiveAll{
        {"mandatory", QVariantMap{{"OfferToReceiveAudio", true}, {"OfferToReceiveVideo", true}}},
        {"optional", QVariantList{}}};
    messenger_->invokeMethod(
        kMediaChannel, QStringLiteral("setRemoteDescription"),
        QVariantMap{{"peerConnectionId", peerConnection_}, {"description", remote}},
        [this, receiveAll](const telmora::MethodResult& set) {
            if (!set.ok()) {
                lastError_ = QStringLiteral("setRemoteDescription: ") + set.error().message;
                return;
            }
            // Set before the loop: otherwise addRemoteCandidate would append to the very list
            // being walked.
            remoteDescriptionSet_ = true;
            for (const Json& candidate : pendingCandidates_) {
                addRemoteCandidate(candidate);
            }
            pendingCandidates_.clear();
            messenger_->invokeMethod(
                kMediaChannel, QStringLiteral("createAnswer"),
                QVariantMap{{"peerConnectionId", peerConnection_}, {"constraints", receiveAll}},
                [this](const telmora::MethodResult& made) {
                    if (!made.ok()) {
                        lastError_ = QStringLiteral("createAnswer: ") + made.error().message;
                        return;
                    }
                    const QVariantMap answer = made.value().toMap();
                    messenger_->invokeMethod(
                        kMediaChannel, QStringLiteral("setLocalDescription"),
                        QVariantMap{{"peerConnectionId", peerConnection_}, {"description", answer}},
                        [this, answer](const telmora::MethodResult& local) {
                            if (!local.ok()) {
                                lastError_ =
                                    QStringLiteral("setLocalDescription: ") + local.error().message;
                                return;
                            }
                            // Sent only once the answer is in force on this side too, so the host
                            // never gets one that was rejected here.
                            sendSignal(
                                QStringLiteral("answer"),
                                Json{{"to", hostId_.toStdString()},
                                     {"from", deviceId_.toStdString()},
                                     {"description",
                                      {{"sdp", answer.value("sdp").toString().toStdString()},
                                       {"type", answer.value("type").toString().toStdString()}}},
                                     {"session_id", sessionId_.toStdString()}});
                        });
                });
        });
}

// Candidates can overtake the offer's processing, and a peer connection takes none before its
// remote description. Early ones are held for answerOffer to pass on in their order of arrival.
void ScriptedPeer::addRemoteCandidate(const Json& candidate) {
    if (!candidate.is_object()) {
        return;
    }
    if (!remoteDescriptionSet_) {
        pendingCandidates_.push_back(candidate);
        return;
    }
    const QVariantMap arguments{
        {"peerConnectionId", peerConnection_},
        {"candidate",
         QVariantMap{{"candidate", QString::fromStdString(textOf(candidate, "candidate"))},
                     {"sdpMid", QString::fromStdString(textOf(candidate, "sdpMid"))},
                     {"sdpMLineIndex", candidate.value("sdpMLineIndex", 0)}}}};
    // The result is ignored: one unusable candidate need not end the session, since others may
    // work.
    messenger_->invokeMethod(kMediaChannel, QStringLiteral("addCandidate"), arguments,
                             [](const telmora::MethodResult&) {});
}

void ScriptedPeer::onMediaEvent(const QString& event, const QVariantMap& payload) {
    if (payload.value(QStringLiteral("peerConnectionId")).toString() != peerConnection_) {
        return;
    }
    const QString channelId = payload.value(QStringLiteral("dataChannelId")).toString();
    if (event == QLatin1String("iceCandidate")) {
        const QVariantMap candidate = payload.value(QStringLiteral("candidate")).toMap();
        // Each local candidate goes out as soon as it is found, without waiting for the rest.
        sendSignal(QStringLiteral("candidate"),
                   Json{{"to", hostId_.toStdString()},
                        {"from", deviceId_.toStdString()},
                        {"candidate",
                         {{"sdpMLineIndex", candidate.value("sdpMLineIndex").toInt()},
                          {"sdpMid", candidate.value("sdpMid").toString().toStdString()},
                          {"candidate", candidate.value("candidate").toString().toStdString()}}},
                        {"session_id", sessionId_.toStdString()}});
    } else if (event == QLatin1String("connectionState")) {
        connectionState_ = payload.value(QStringLiteral("state")).toString();
    } else if (event == QLatin1String("dataChannel")) {
        // Creates the entry if a state event has not done so already, so the two kinds of event
        // may come in either order.
        Channel& channel = channels_[channelId];
        channel.label = payload.value(QStringLiteral("label")).toString();
        channel.openedByPeer = true;
        // The first control channel from the host is kept; a later one with the same label does
        // not replace it.
        if (channel.label == kControlLabel && hostControl_.isEmpty()) {
            hostControl_ = channelId;
        }
    } else if (event == QLatin1String("dataChannelState")) {
        channels_[channelId].state = payload.value(QStringLiteral("state")).toString();
    } else if (event == QLatin1String("dataChannelMessage")) {
        Channel& channel = channels_[channelId];
        if (payload.contains(QStringLiteral("binary"))) {
            // Binary messages are only counted, and their bytes are not kept.
            ++channel.binaries;
            return;
        }
        const QString message = payload.value(QStringLiteral("text")).toString();
        channel.texts << message;
        // Goes by the label, so commands are collected from both sides' control channels. A text
        // that is not a JSON object stays in texts only.
        if (channel.label == kControlLabel) {
            const Json command = Json::parse(message.toStdString(), nullptr, false);
            if (command.is_object()) {
                commands_.push_back(command);
            }
        }
    }
}

// Sends on the channel the host opened, not on this side's own, and so fails until that one is
// known. Success means that the plugin accepted the message, not that the host acted on it.
bool ScriptedPeer::sendCommand(const QString& type, const QString& cmd, const Json& data) {
    if (hostControl_.isEmpty()) {
        return fail(QStringLiteral("no control channel from the host"));
    }
    Json command = Json::object();
    command["type"] = type.toStdString();
    command["cmd"] = cmd.toStdString();
    command["data"] = data;
    command["version"] = "2";
    const telmora::MethodResult sent =
        call(QStringLiteral("dataChannelSend"), {{"peerConnectionId", peerConnection_},
                                                 {"dataChannelId", hostControl_},
                                                 {"text", text(command)}});
    return sent.ok() || fail(QStringLiteral("dataChannelSend: ") + sent.error().message);
}

// Counts what has arrived so far. Taken before an action and passed as skip to waitForCommand, it
// makes that wait for the next such command.
int ScriptedPeer::commandCount(const QString& cmd) const {
    int count = 0;
    for (const Json& command : commands_) {
        count += textOf(command, "cmd") == cmd.toStdString() ? 1 : 0;
    }
    return count;
}

// Searches the whole history on each poll, so a command that came before the call is found at
// once. With skip 1, the first match is passed over and the second returned.
std::optional<ScriptedPeer::Json> ScriptedPeer::waitForCommand(const QString& cmd, int skip,
                                                               int timeoutMs) {
    std::optional<Json> found;
    tmtest::waitUntil(
        [&] {
            int seen = 0;
            for (const Json& command : commands_) {
                // seen goes up only for a matching name, because && does not evaluate its right
                // side otherwise.
                if (textOf(command, "cmd") == cmd.toStdString() && seen++ == skip) {
                    // A command without data gives a JSON null, which still counts as found.
                    found = command.value("data", Json());
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!found) {
        lastError_ = QStringLiteral("no \"%1\" from the host").arg(cmd);
    }
    return found;
}

// Returns as soon as the channel is created; use waitForState before sending on it.
std::optional<QString> ScriptedPeer::openChannel(const QString& label) {
    const telmora::MethodResult made = call(
        QStringLiteral("createDataChannel"),
        {{"peerConnectionId", peerConnection_},
         {"label", label},
         {"options", QVariantMap{{"ordered", true}, {"protocol", "sctp"}, {"negotiated", false}}}});
    if (!made.ok()) {
        fail(QStringLiteral("createDataChannel: ") + made.error().message);
        return std::nullopt;
    }
    const QString id = made.value().toMap().value(QStringLiteral("dataChannelId")).toString();
    Channel& channel = channels_[id];
    channel.label = label;
    // A state event may have been handled while call() was waiting; a state already reported, such
    // as "open", must not be set back.
    if (channel.state.isEmpty()) {
        channel.state = QStringLiteral("connecting");
    }
    return id;
}

// Looks at the current state only, so one that is passed through quickly can be missed. An unknown
// ID gets an empty entry and runs into the timeout.
bool ScriptedPeer::waitForState(const QString& channelId, const QString& state, int timeoutMs) {
    const bool reached =
        tmtest::waitUntil([&] { return channels_[channelId].state == state; }, timeoutMs);
    return reached || fail(QStringLiteral("channel %1 is \"%2\", not \"%3\"")
                               .arg(channelId, channels_[channelId].state, state));
}

bool ScriptedPeer::sendBinary(const QString& channelId, const QByteArray& bytes) {
    const telmora::MethodResult sent = call(
        QStringLiteral("dataChannelSend"),
        {{"peerConnectionId", peerConnection_}, {"dataChannelId", channelId}, {"binary", bytes}});
    return sent.ok() || fail(QStringLiteral("dataChannelSend: ") + sent.error().message);
}

// The count covers every text since the channel was first seen, not just new ones: to wait for two
// more after three, pass 5.
bool ScriptedPeer::waitForTexts(const QString& channelId, int count, int timeoutMs) {
    const bool arrived =
        tmtest::waitUntil([&] { return channels_[channelId].texts.size() >= count; }, timeoutMs);
    return arrived || fail(QStringLiteral("channel %1 got %2 texts, not %3")
                               .arg(channelId)
                               .arg(channels_[channelId].texts.size())
                               .arg(count));
}

// Looks up without creating an entry. The pointer leads to the live record, whose counts and state
// change as further events are handled.
const ScriptedPeer::Channel* ScriptedPeer::channel(const QString& channelId) const {
    const auto it = channels_.find(channelId);
    return it == channels_.end() ? nullptr : &it->second;
}

}  // namespace e2e
