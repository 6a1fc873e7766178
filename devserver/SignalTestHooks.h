// Development hooks for the signalling server under "/__test/signal/" (loopback clients only):
//   GET    /__test/signal/messages     every frame received, in order (see SignalServer)
//   DELETE /__test/signal/messages     forgets them
//   GET    /__test/signal/connections  {"open", "unbound", "bound": {device ID: {"peer"}}}
//   POST   /__test/signal/silence      {"on": true|false}: stop or resume sending anything
//   POST   /__test/signal/drop         closes every WebSocket connection
//   POST   /__test/signal/inject       {"to": device ID, "text": raw frame text}
#pragma once

#include "devserver/HttpReply.h"
#include "devserver/HttpRequest.h"
#include "devserver/SignalServer.h"

namespace devserver {

class SignalTestHooks {
public:
    explicit SignalTestHooks(SignalServer& server) : m_server(server) {}

    static bool isSignalHookPath(const QString& collapsedPath);

    // path: the request path with slashes collapsed, starting with "/__test/signal/".
    HttpReply handle(const HttpRequest& request, const QString& path) const;

private:
    SignalServer& m_server;
};

}  // namespace devserver
