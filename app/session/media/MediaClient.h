// The app's side of the media plug-in: creates peer connections and routes the plug-in's events
// to the connection they name. Events of connections that nobody holds any more are dropped.
#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "app/session/media/LocalStream.h"
#include "app/session/media/PeerConnection.h"

namespace telmora {
class Messenger;
}

namespace app {

struct PeerConnectionResult {
    std::shared_ptr<PeerConnection> connection;  // null when the plug-in refused
    QString error;
};

struct LocalStreamResult {
    std::optional<LocalStream> stream;  // nothing when the plug-in refused
    QString error;
};

class MediaClient : public QObject {
    Q_OBJECT
public:
    explicit MediaClient(telmora::Messenger* messenger, QObject* parent = nullptr);

    QCoro::Task<PeerConnectionResult> createPeerConnection(Json configuration, Json constraints);

    // The screen of this device's display, scaled to width x height at frameRate.
    QCoro::Task<LocalStreamResult> getDisplayMedia(int width, int height, int frameRate);
    // The camera and/or the microphone.
    QCoro::Task<LocalStreamResult> getUserMedia(bool audio, bool video);
    QCoro::Task<MediaReply> stopStream(QString streamId);
    // The camera track's source moves to the device's next camera (front and back).
    QCoro::Task<MediaReply> switchCamera(QString trackId);

    telmora::Messenger* messenger() const { return messenger_; }

    // Cameras and microphones become the plug-in's generated picture and tone.
    void setTestSources(bool on) { testSources_ = on; }

private:
    // A method of the plug-in whose answer is only success or failure.
    QCoro::Task<MediaReply> call(QString method, QVariantMap arguments);
    QCoro::Task<LocalStreamResult> openStream(QString method, QVariantMap arguments);
    void onEvent(const QString& channel, const QString& event, const QVariant& payload);

    telmora::Messenger* messenger_;
    QHash<QString, std::weak_ptr<PeerConnection>> connections_;
    bool testSources_ = false;
};

}  // namespace app
