// One remote session as both sides know it: the peer, the session ID the controlling side made,
// the session's peer connection and control channel once they exist, and remote candidates that
// came before them.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "app/core/platform/JsonVariant.h"

namespace app {

class DataChannel;
class PeerConnection;

struct PeerSession {
    QString peerId;
    QString sessionId;
    std::shared_ptr<PeerConnection> pc;
    std::vector<Json> candidates;
    // Where this side's commands go: the channel this side made, then the one the peer made.
    std::shared_ptr<DataChannel> controlChannel;
    // The connection has the peer's description: candidates can be added from now on.
    bool remoteDescriptionSet = false;
    // "bye" went out for this session (it is sent once).
    bool byeSent = false;
    // An offer of this side waits for its answer; a later one waits its turn.
    bool offerInFlight = false;
    bool offerQueued = false;
    // Counts the offers sent, so that a time limit knows which one it was set for.
    quint64 offersSent = 0;
    // This side's first offer or answer went out; the local candidates found before are held
    // until then, so that the peer has the description they belong to.
    bool descriptionSent = false;
    std::vector<Json> heldCandidates;

    // "sid: <session ID>, pid: <peer ID>"
    QString text() const { return QStringLiteral("sid: %1, pid: %2").arg(sessionId, peerId); }
};

}  // namespace app
