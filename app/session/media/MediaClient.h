// The app's side of the media plug-in: creates peer connections and routes the plug-in's events
// to the connection they name. Events of connections that nobody holds any more are dropped.
#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "app/session/media/PeerConnection.h"

namespace telmora {
class Messenger;
}

namespace app {

struct PeerConnectionResult {
    std::shared_ptr<PeerConnection> connection;  // null when the plug-in refused
    QString error;
};

class MediaClient : public QObject {
    Q_OBJECT
public:
    explicit MediaClient(telmora::Messenger* messenger, QObject* parent = nullptr);

    QCoro::Task<PeerConnectionResult> createPeerConnection(Json configuration, Json constraints);

    telmora::Messenger* messenger() const { return messenger_; }

private:
    void onEvent(const QString& channel, const QString& event, const QVariant& payload);

    telmora::Messenger* messenger_;
    QHash<QString, std::weak_ptr<PeerConnection>> connections_;
};

}  // namespace app
