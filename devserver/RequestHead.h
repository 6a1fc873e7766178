// The head of the first request on a signalling connection, read before anything is consumed:
// it decides whether the connection becomes a WebSocket or is served as plain HTTPS.
#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

struct RequestHead {
    bool complete = false;          // the blank line after the headers has arrived
    bool webSocketUpgrade = false;  // GET with "Upgrade: websocket" and "Connection: upgrade"
    QString path;                   // the target's decoded path
};

// Reads the request line and headers from the bytes received so far.
RequestHead readRequestHead(const QByteArray& received);

}  // namespace devserver
