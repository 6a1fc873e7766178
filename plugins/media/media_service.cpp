#include "plugins/media/media_service.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

#include "plugins/media/capture_devices.h"
#include "plugins/media/capture_track.h"
#include "plugins/media/ice_servers.h"
#include "plugins/media/media_channel.h"
#include "plugins/media/media_stream.h"
#include "plugins/media/peer_connection.h"
#include "plugins/media/remote_frame_hub.h"

namespace mediaplugin {

namespace method = app::media::method;

namespace {

const QString kErrorCode = QStringLiteral("media error");

// Test captures are small: they only have to prove that frames travel.
constexpr VideoFormat kTestVideo{320, 240, 30};
constexpr VideoFormat kCameraVideo{1280, 720, 30};
constexpr VideoFormat kScreenVideo{1280, 720, 30};

// width, height and frameRate of a capture call, each falling back to the default; nothing when
// a given value is out of range.
std::optional<VideoFormat> videoFormatOf(const telmora::MethodCall& call, VideoFormat fallback) {
    auto read = [&call](const char* key, int fallbackValue, int limit) -> std::optional<int> {
        const QVariant value = call.argument(QString::fromLatin1(key));
        if (!value.isValid() || value.isNull()) {
            return fallbackValue;
        }
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number <= 0 || number > limit) {
            return std::nullopt;
        }
        return number;
    };
    const auto width = read("width", fallback.width, 7680);
    const auto height = read("height", fallback.height, 4320);
    const auto frameRate = read("frameRate", fallback.frameRate, 120);
    if (!width || !height || !frameRate) {
        return std::nullopt;
    }
    // I420 wants even sizes.
    return VideoFormat{*width & ~1, *height & ~1, *frameRate};
}

}  // namespace

MediaService::MediaService(telmora::Messenger* messenger, QQmlEngine* qmlEngine, QObject* parent,
                           DeviceLister devices)
    : QObject(parent), messenger_(messenger), devices_(std::move(devices)) {
    if (!devices_) {
        devices_ = &monitoredDevices;
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    frames_ = new RemoteFrameHub(qmlEngine ? static_cast<QObject*>(qmlEngine) : this);
    if (messenger_) {
        messenger_->setMethodHandler(app::media::kChannel,
                                     [this](const telmora::MethodCall& call,
                                            const telmora::Reply& reply) { handle(call, reply); });
        // A send only hands the message to webrtcbin, which queues it for its own thread; it
        // calls back into nothing, so it can run inside the app's call instead of a turn later.
        messenger_->setImmediateMethod(app::media::kChannel, app::media::method::dataChannelSend);
    }
}

void MediaService::startGStreamer() {
    gst_init(nullptr, nullptr);
}

bool MediaService::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose) {
        if (auto* window = qobject_cast<QQuickWindow*>(watched)) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Emitted on the render thread: the worker starts on this thread's next turn.
            connect(
                window, &QQuickWindow::frameSwapped, this,
                [this] {
                    if (!gst_is_initialized()) {
                        gstreamerStarting_ = std::async(std::launch::async, &startGStreamer);
                    }
                },
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        }
    }
    return QObject::eventFilter(watched, event);
}

MediaService::~MediaService() {
    if (gstreamerStarting_.valid()) {
        gstreamerStarting_.wait();
    }
    if (messenger_) {
        messenger_->setMethodHandler(app::media::kChannel, {});
    }
    for (auto& [id, connection] : connections_) {
        delete connection;
    }
    connections_.clear();
    streams_.clear();
}

PeerConnection* MediaService::peerConnection(const QString& id) const {
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second;
}

void MediaService::answer(const telmora::Reply& reply, const QString& error, QVariant value) {
    if (error.isEmpty()) {
        reply.success(std::move(value));
    } else {
        reply.error(kErrorCode, error);
    }
}

void MediaService::handle(const telmora::MethodCall& call, const telmora::Reply& reply) {
    static const std::pair<const QString*, Handler> kMethods[] = {
        {&method::createPeerConnection, &MediaService::createPeerConnection},
        {&method::addTransceiver, &MediaService::addTransceiver},
        {&method::createDataChannel, &MediaService::createDataChannel},
        {&method::createOffer, &MediaService::createOffer},
        {&method::createAnswer, &MediaService::createAnswer},
        {&method::setLocalDescription, &MediaService::setLocalDescription},
        {&method::setRemoteDescription, &MediaService::setRemoteDescription},
        {&method::addCandidate, &MediaService::addCandidate},
        {&method::dataChannelSend, &MediaService::dataChannelSend},
        {&method::closeDataChannel, &MediaService::closeDataChannel},
        {&method::closePeerConnection, &MediaService::closePeerConnection},
        {&method::disposePeerConnection, &MediaService::disposePeerConnection},
        {&method::getDisplayMedia, &MediaService::getDisplayMedia},
        {&method::getUserMedia, &MediaService::getUserMedia},
        {&method::stopStream, &MediaService::stopStream},
        {&method::setSenderTrack, &MediaService::setSenderTrack},
        {&method::switchCamera, &MediaService::switchCamera},
    };
    startGStreamer();
    for (const auto& [name, handler] : kMethods) {
        if (call.method == *name) {
            (this->*handler)(call, reply);
            return;
        }
    }
    reply(telmora::MethodResult::notImplemented());
}

PeerConnection* MediaService::connectionOf(const telmora::MethodCall& call,
                                           const telmora::Reply& reply) {
    PeerConnection* connection =
        peerConnection(call.argument(QStringLiteral("peerConnectionId")).toString());
    if (!connection) {
        reply.error(kErrorCode, QStringLiteral("no such peer connection"));
    }
    return connection;
}

void MediaService::createPeerConnection(const telmora::MethodCall& call,
                                        const telmora::Reply& reply) {
    const QVariantMap configuration = call.argument(QStringLiteral("configuration")).toMap();
    const std::optional<IceTransportPolicy> policy = iceTransportPolicy(configuration);
    if (!policy) {
        reply.error(kErrorCode,
                    QStringLiteral("unknown iceTransportPolicy \"%1\"")
                        .arg(configuration.value(QStringLiteral("iceTransportPolicy")).toString()));
        return;
    }
    const QString id = QStringLiteral("pc-%1").arg(nextConnection_++);
    QPointer<telmora::Messenger> messenger = messenger_;
    auto* connection = new PeerConnection(
        id,
        [messenger](const QString& event, const QVariantMap& payload) {
            if (!messenger) {
                return;
            }
            // A channel's message arrives here from the bridge's own queued work, never inside a
            // call from the app, so it can go to the app now rather than on another turn; the
            // messenger still queues it behind any event that is waiting.
            if (event == app::media::event::dataChannelMessage) {
                messenger->deliverEvent(app::media::kChannel, event, payload);
            } else {
                messenger->sendEvent(app::media::kChannel, event, payload);
            }
        },
        frames_, this);
    const QString error = connection->start(iceServerSettings(configuration), *policy);
    if (!error.isEmpty()) {
        delete connection;
        reply.error(kErrorCode, error);
        return;
    }
    connections_.emplace(id, connection);
    reply.success(QVariantMap{{QStringLiteral("peerConnectionId"), id}});
}

void MediaService::addTransceiver(const telmora::MethodCall& call, const telmora::Reply& reply) {
    if (PeerConnection* connection = connectionOf(call, reply)) {
        answer(reply,
               connection->addTransceiver(call.argument(QStringLiteral("kind")).toString(),
                                          call.argument(QStringLiteral("direction")).toString()));
    }
}

void MediaService::createDataChannel(const telmora::MethodCall& call, const telmora::Reply& reply) {
    PeerConnection* connection = connectionOf(call, reply);
    if (!connection) {
        return;
    }
    QString channelId;
    const QString error =
        connection->createDataChannel(call.argument(QStringLiteral("label")).toString(),
                                      call.argument(QStringLiteral("options")).toMap(), &channelId);
    answer(reply, error, QVariantMap{{QStringLiteral("dataChannelId"), channelId}});
}

void MediaService::createDescription(const telmora::MethodCall& call, const telmora::Reply& reply,
                                     bool offer) {
    if (PeerConnection* connection = connectionOf(call, reply)) {
        connection->createDescription(
            offer, [reply](const QVariantMap& description, const QString& error) {
                answer(reply, error, description);
            });
    }
}

void MediaService::createOffer(const telmora::MethodCall& call, const telmora::Reply& reply) {
    createDescription(call, reply, true);
}

void MediaService::createAnswer(const telmora::MethodCall& call, const telmora::Reply& reply) {
    createDescription(call, reply, false);
}

void MediaService::setDescription(const telmora::MethodCall& call, const telmora::Reply& reply,
                                  bool local) {
    PeerConnection* connection = connectionOf(call, reply);
    if (!connection) {
        return;
    }
    const QVariantMap description = call.argument(QStringLiteral("description")).toMap();
    connection->setDescription(local, description.value(QStringLiteral("type")).toString(),
                               description.value(QStringLiteral("sdp")).toString(),
                               [reply](const QString& error) { answer(reply, error); });
}

void MediaService::setLocalDescription(const telmora::MethodCall& call,
                                       const telmora::Reply& reply) {
    setDescription(call, reply, true);
}

void MediaService::setRemoteDescription(const telmora::MethodCall& call,
                                        const telmora::Reply& reply) {
    setDescription(call, reply, false);
}

void MediaService::addCandidate(const telmora::MethodCall& call, const telmora::Reply& reply) {
    if (PeerConnection* connection = connectionOf(call, reply)) {
        answer(reply, connection->addCandidate(call.argument(QStringLiteral("candidate")).toMap()));
    }
}

void MediaService::dataChannelSend(const telmora::MethodCall& call, const telmora::Reply& reply) {
    if (PeerConnection* connection = connectionOf(call, reply)) {
        answer(reply, connection->send(call.argument(QStringLiteral("dataChannelId")).toString(),
                                       call.arguments.toMap()));
    }
}

void MediaService::closeDataChannel(const telmora::MethodCall& call, const telmora::Reply& reply) {
    if (PeerConnection* connection = connectionOf(call, reply)) {
        answer(reply, connection->closeDataChannel(
                          call.argument(QStringLiteral("dataChannelId")).toString()));
    }
}

void MediaService::closePeerConnection(const telmora::MethodCall& call,
                                       const telmora::Reply& reply) {
    if (PeerConnection* connection = connectionOf(call, reply)) {
        connection->close();
        reply.success();
    }
}

void MediaService::disposePeerConnection(const telmora::MethodCall& call,
                                         const telmora::Reply& reply) {
    if (PeerConnection* connection = connectionOf(call, reply)) {
        connections_.erase(connection->id());
        delete connection;
        reply.success();
    }
}

void MediaService::keepStream(std::unique_ptr<MediaStream> stream, const telmora::Reply& reply) {
    const QVariantMap description = stream->describe();
    const QString id = stream->id();
    streams_.emplace(id, std::move(stream));
    reply.success(description);
}

void MediaService::getDisplayMedia(const telmora::MethodCall& call, const telmora::Reply& reply) {
    const std::optional<VideoFormat> format = videoFormatOf(call, kScreenVideo);
    if (!format) {
        reply.error(kErrorCode, QStringLiteral("the size or frame rate is out of range"));
        return;
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        reply.error(kErrorCode, QStringLiteral("no X11 display to capture"));
        return;
    }
    QString error;
    auto track =
        CaptureTrack::start(QStringLiteral("track-%1").arg(nextTrack_++), QStringLiteral("video"),
                            screenCaptureDescription(display, *format), *format, &error);
    if (!track) {
        reply.error(kErrorCode, QStringLiteral("screen capture: %1").arg(error));
        return;
    }
    auto stream = std::make_unique<MediaStream>(QStringLiteral("stream-%1").arg(nextStream_++));
    stream->addTrack(std::move(track));
    keepStream(std::move(stream), reply);
}

void MediaService::getUserMedia(const telmora::MethodCall& call, const telmora::Reply& reply) {
    const bool audio = call.argument(QStringLiteral("audio")).toBool();
    const bool video = call.argument(QStringLiteral("video")).toBool();
    const bool test = call.argument(QStringLiteral("testSource")).toBool();
    const QString deviceId = call.argument(QStringLiteral("deviceId")).toString();
    if (!audio && !video) {
        reply.error(kErrorCode, QStringLiteral("neither audio nor video was asked for"));
        return;
    }
    const std::optional<VideoFormat> format = videoFormatOf(call, test ? kTestVideo : kCameraVideo);
    if (!format) {
        reply.error(kErrorCode, QStringLiteral("the size or frame rate is out of range"));
        return;
    }
    auto stream = std::make_unique<MediaStream>(QStringLiteral("stream-%1").arg(nextStream_++));
    QString error;
    // A new source element of the first device of the class that deviceId names, and its key.
    auto openDevice = [this, &deviceId](const char* deviceClass, QString* key) -> GstElement* {
        const std::vector<CaptureDevice> devices = devices_(deviceClass);
        const std::optional<std::size_t> found = findDevice(devices, deviceId);
        if (!found) {
            return nullptr;
        }
        *key = devices[*found].key();
        return devices[*found].createSource();
    };
    if (video) {
        QString cameraKey;
        GstElement* camera = test ? nullptr : openDevice("Video/Source", &cameraKey);
        if (!test && !camera) {
            reply.error(kErrorCode, QStringLiteral("no camera"));
            return;
        }
        auto track = CaptureTrack::start(
            QStringLiteral("track-%1").arg(nextTrack_++), QStringLiteral("video"),
            test ? testVideoDescription(*format) : videoCaptureTail(*format), *format, &error,
            camera);
        if (!track) {
            reply.error(kErrorCode, QStringLiteral("camera: %1").arg(error));
            return;
        }
        track->markCamera(cameraKey);
        stream->addTrack(std::move(track));
    }
    if (audio) {
        QString microphoneKey;
        GstElement* microphone = test ? nullptr : openDevice("Audio/Source", &microphoneKey);
        if (!test && !microphone) {
            reply.error(kErrorCode, QStringLiteral("no microphone"));
            return;
        }
        auto track = CaptureTrack::start(
            QStringLiteral("track-%1").arg(nextTrack_++), QStringLiteral("audio"),
            test ? testAudioDescription() : audioCaptureTail(), {}, &error, microphone);
        if (!track) {
            reply.error(kErrorCode, QStringLiteral("microphone: %1").arg(error));
            return;
        }
        stream->addTrack(std::move(track));
    }
    keepStream(std::move(stream), reply);
}

void MediaService::stopStream(const telmora::MethodCall& call, const telmora::Reply& reply) {
    const auto it = streams_.find(call.argument(QStringLiteral("streamId")).toString());
    if (it == streams_.end()) {
        reply.error(kErrorCode, QStringLiteral("no such stream"));
        return;
    }
    for (const auto& track : it->second->tracks()) {
        for (auto& [id, connection] : connections_) {
            connection->dropTrack(track->id());
        }
    }
    streams_.erase(it);
    reply.success();
}

void MediaService::setSenderTrack(const telmora::MethodCall& call, const telmora::Reply& reply) {
    PeerConnection* connection = connectionOf(call, reply);
    if (!connection) {
        return;
    }
    const QString kind = call.argument(QStringLiteral("kind")).toString();
    const QString trackId = call.argument(QStringLiteral("trackId")).toString();
    if (trackId.isEmpty()) {
        answer(reply, connection->setSenderTrack(kind, {}, nullptr, {}));
        return;
    }
    for (const auto& [streamId, stream] : streams_) {
        if (const CaptureTrack* track = stream->track(trackId)) {
            if (track->kind() != kind) {
                reply.error(kErrorCode,
                            QStringLiteral("the track is %1, not %2").arg(track->kind(), kind));
                return;
            }
            answer(reply,
                   connection->setSenderTrack(kind, trackId, track->fanOut(), track->format()));
            return;
        }
    }
    reply.error(kErrorCode, QStringLiteral("no such track"));
}

CaptureTrack* MediaService::findTrack(const QString& trackId) const {
    for (const auto& [streamId, stream] : streams_) {
        if (CaptureTrack* track = stream->track(trackId)) {
            return track;
        }
    }
    return nullptr;
}

void MediaService::switchCamera(const telmora::MethodCall& call, const telmora::Reply& reply) {
    CaptureTrack* track = findTrack(call.argument(QStringLiteral("trackId")).toString());
    if (!track || !track->isCamera()) {
        reply.error(kErrorCode, QStringLiteral("no such camera track"));
        return;
    }
    const std::vector<CaptureDevice> cameras = devices_("Video/Source");
    QStringList keys;
    for (const CaptureDevice& camera : cameras) {
        keys.append(camera.key());
    }
    const std::optional<std::size_t> next = nextDevice(keys, track->deviceKey());
    if (!next) {
        reply.error(kErrorCode, QStringLiteral("no other camera"));
        return;
    }
    QString error;
    if (!track->switchSource(cameras[*next].createSource(), videoCaptureTail(track->format()),
                             cameras[*next].key(), &error)) {
        reply.error(kErrorCode, QStringLiteral("camera: %1").arg(error));
        return;
    }
    reply.success();
}

}  // namespace mediaplugin
