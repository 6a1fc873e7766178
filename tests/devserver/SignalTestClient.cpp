/*
 * Runs one WebSocket connection for a test and turns its signals into blocking calls. Arriving
 * text frames are appended to m_frames, and m_taken is the index of the first one not handed out
 * yet. nextText and waitForType both move that index forward, so frames that arrive between two
 * calls are kept, and a frame is handed out once. Waits give up after kWaitMs.
 */
#include "tests/devserver/SignalTestClient.h"

#include <QDateTime>

#include "tests/support/qt_wait.h"

namespace devserver::test {

namespace {

constexpr int kWaitMs = 20000;

// Gives an empty string for a frame that is not JSON or has no text type. Such a frame matches no
// named type in a skip list, so nextText still returns it.
QString typeOf(const QString& frame) {
    const Json message = parseJson(frame.toUtf8());
    if (message.is_object() && message.contains("type") && message["type"].is_string()) {
        return toQString(message["type"].get<std::string>());
    }
    return {};
}

}  // namespace

SignalTestClient::SignalTestClient(const QSslConfiguration& tls) {
    m_socket.setSslConfiguration(tls);
    connect(&m_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { m_frames << text; });
    // The errors are only noted, not ignored, so an untrusted certificate still makes open fail.
    connect(&m_socket, &QWebSocket::sslErrors, this, [this] { m_sslErrors = true; });
}

bool SignalTestClient::open(const QUrl& url) {
    bool ended = false;
    // Lets the wait stop early when the connection ends instead of running to the time limit. The
    // lambda refers to a local variable, so it must be disconnected before returning.
    const auto connection =
        connect(&m_socket, &QWebSocket::disconnected, this, [&ended] { ended = true; });
    m_socket.open(url);
    tmtest::waitUntil([&] { return isOpen() || ended; }, kWaitMs);
    disconnect(connection);
    return isOpen();
}

bool SignalTestClient::openAs(const QUrl& url, const QString& deviceId) {
    if (!open(url)) {
        return false;
    }
    send(QStringLiteral("new"),
         Json{{"name", toStd(deviceId)}, {"id", toStd(deviceId)}, {"user_agent", "test"}});
    const auto peers = waitForType(QStringLiteral("peers"));
    return peers.has_value();
}

QString SignalTestClient::send(const QString& type, const Json& data) {
    Json message = Json::object();
    message["type"] = toStd(type);
    message["data"] = data;
    // The time travels as decimal text, not as a JSON number.
    message["ts"] = std::to_string(QDateTime::currentMSecsSinceEpoch());
    // A fixed text, not computed from the message.
    message["sign"] = "c2lnbmF0dXJl";
    const QString text = QString::fromUtf8(dumpJson(message));
    m_socket.sendTextMessage(text);
    return text;
}

void SignalTestClient::sendRaw(const QString& text) {
    m_socket.sendTextMessage(text);
}

std::optional<QString> SignalTestClient::nextText(const QStringList& skip) {
    std::optional<QString> found;
    tmtest::waitUntil(
        [&] {
            // With "keepalive" and then "offer" waiting and m_taken at 0, the loop passes the
            // first, returns the second and leaves m_taken at 2. Skipped frames stay taken even
            // when the wait times out.
            while (m_taken < m_frames.size()) {
                const QString& frame = m_frames[m_taken++];
                if (!skip.contains(typeOf(frame))) {
                    found = frame;
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
    return found;
}

Json SignalTestClient::next(const QStringList& skip) {
    const auto text = nextText(skip);
    // Null means that no frame came in time, which differs from the discarded value for a frame
    // that is not JSON.
    return text ? parseJson(text->toUtf8()) : Json(nullptr);
}

std::optional<Json> SignalTestClient::waitForType(const QString& type) {
    std::optional<Json> found;
    tmtest::waitUntil(
        [&] {
            while (m_taken < m_frames.size()) {
                const QString& frame = m_frames[m_taken++];
                if (typeOf(frame) == type) {
                    found = parseJson(frame.toUtf8());
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
    return found;
}

bool SignalTestClient::waitClosed() {
    // Also true at once for a socket that was never opened, as that is its initial state.
    return tmtest::waitUntil(
        [this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
}

}  // namespace devserver::test
