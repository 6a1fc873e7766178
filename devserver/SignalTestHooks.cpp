/*
 * Maps HTTP requests under one path prefix to calls on a SignalServer and turns the results into
 * JSON replies. The class keeps only a reference, so every effect is on that server, which must
 * outlive it. handle expects a path that isSignalHookPath accepts.
 */
#include "devserver/SignalTestHooks.h"

namespace devserver {

namespace {

constexpr QLatin1String kPrefix("/__test/signal/");

HttpReply answer(int status, const Json& body) {
    return HttpReply::respond(HttpResponse::json(status, body));
}

HttpReply badRequest(const char* error) {
    return answer(400, Json{{"error", error}});
}

}  // namespace

bool SignalTestHooks::isSignalHookPath(const QString& collapsedPath) {
    return collapsedPath.startsWith(kPrefix);
}

HttpReply SignalTestHooks::handle(const HttpRequest& request, const QString& path) const {
    const QByteArray& method = request.method;
    // Cuts the 15 characters of the prefix, so "/__test/signal/drop" becomes "drop". A known name
    // with another method, such as GET for "drop", falls through to the 404 at the end.
    const QString hook = path.mid(kPrefix.size());

    if (hook == QLatin1String("messages") && method == "GET") {
        return answer(200, m_server.receivedMessages());
    }
    if (hook == QLatin1String("messages") && method == "DELETE") {
        m_server.clearReceivedMessages();
        return answer(200, Json{{"cleared", true}});
    }
    if (hook == QLatin1String("connections") && method == "GET") {
        return answer(200, m_server.connectionsJson());
    }
    if (hook == QLatin1String("silence") && method == "POST") {
        const Json body = parseJson(request.body);
        // contains comes before [] because a const Json cannot create a missing key. {"on": 1} is
        // refused too, as 1 is not a boolean.
        if (!body.is_object() || !body.contains("on") || !body["on"].is_boolean()) {
            return badRequest("expected {\"on\": true|false}");
        }
        m_server.setSilent(body["on"].get<bool>());
        return answer(200, Json{{"silent", m_server.isSilent()}});
    }
    if (hook == QLatin1String("drop") && method == "POST") {
        // Counted before dropAll, since closing the sockets can lower the number.
        const int open = m_server.openConnections();
        m_server.dropAll();
        return answer(200, Json{{"dropped", open}});
    }
    if (hook == QLatin1String("inject") && method == "POST") {
        const Json body = parseJson(request.body);
        if (!body.is_object() || !body.contains("to") || !body["to"].is_string() ||
            !body.contains("text") || !body["text"].is_string()) {
            return badRequest("expected {\"to\": device ID, \"text\": frame text}");
        }
        const QString to = toQString(body["to"].get<std::string>());
        if (!m_server.inject(to, toQString(body["text"].get<std::string>()))) {
            return answer(404, Json{{"error", "device not connected"}, {"to", toStd(to)}});
        }
        return answer(200, Json{{"sent", true}, {"to", toStd(to)}});
    }
    return answer(404, Json{{"error", "unknown test hook"}});
}

}  // namespace devserver
