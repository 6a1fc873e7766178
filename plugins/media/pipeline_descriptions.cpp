#include "plugins/media/pipeline_descriptions.h"

#include <algorithm>
#include <cmath>

namespace mediaplugin {

namespace {

// Capture appsinks: the source is live, so no clock sync; a consumer that falls behind gets the
// newest frames, never a queue of old ones.
const char* const kCaptureSink = "sync=false async=false max-buffers=2 drop=true";

// Colour conversion (and scaling) of a whole screen is the largest step on either side after the
// codec; split over a few threads it costs a fraction of the frame time (1280×720: ~3 ms less on
// each side).
const char* const kVideoConvert = "videoconvert n-threads=4";
const char* const kVideoScale = "videoscale n-threads=4";

}  // namespace

QString transceiverCaps(const QString& kind, int payloadType) {
    if (kind == QLatin1String("video")) {
        // Level 5.0, as the encoder is told: the level then stays the same whatever capture size
        // the peer asks for (a level that followed the size broke the agreement at 1920×1080).
        return QStringLiteral(
                   "application/x-rtp,media=video,encoding-name=H264,payload=%1,clock-rate=90000,"
                   "packetization-mode=(string)1,profile-level-id=(string)42e032,"
                   "level-asymmetry-allowed=(string)1")
            .arg(payloadType);
    }
    if (kind == QLatin1String("audio")) {
        return QStringLiteral(
                   "application/x-rtp,media=audio,encoding-name=OPUS,payload=%1,clock-rate=48000,"
                   "encoding-params=(string)2,minptime=(string)10,useinbandfec=(string)1")
            .arg(payloadType);
    }
    return {};
}

int videoBitrateKbps(const VideoFormat& format) {
    const double bits = double(std::max(format.width, 1)) * std::max(format.height, 1) *
                        std::max(format.frameRate, 1) * 0.08;
    return std::clamp(int(bits / 1000.0), 300, 8000);
}

int keyFrameInterval(int frameRate) {
    return std::max(frameRate, 1) * 2;
}

QString senderRtpCaps(const QString& kind, int payloadType) {
    if (kind == QLatin1String("video")) {
        return QStringLiteral(
                   "application/x-rtp,media=video,encoding-name=H264,payload=%1,"
                   "clock-rate=90000")
            .arg(payloadType);
    }
    return QStringLiteral(
               "application/x-rtp,media=audio,encoding-name=OPUS,payload=%1,clock-rate=48000")
        .arg(payloadType);
}

QString videoSenderDescription(VideoEncoder encoder, int payloadType) {
    // Live source stamped on arrival; at most a couple of frames wait anywhere, old ones are
    // dropped. The encoder settings favour latency over size (remote control).
    const QString encoderText =
        encoder == VideoEncoder::X264
            ? QStringLiteral(
                  "x264enc name=encoder tune=zerolatency speed-preset=ultrafast "
                  "key-int-max=60 bitrate=2000 byte-stream=true")
            : QStringLiteral(
                  "openh264enc name=encoder complexity=low rate-control=bitrate "
                  "gop-size=60 bitrate=2000000");
    return QStringLiteral(
               "appsrc name=source format=time is-live=true do-timestamp=true "
               "max-buffers=2 leaky-type=downstream ! queue max-size-buffers=2 leaky=downstream ! "
               "videoconvert ! video/x-raw,format=I420 ! %1 ! "
               "video/"
               "x-h264,profile=constrained-baseline,level=(string)5,stream-format=byte-stream ! "
               "rtph264pay name=payloader config-interval=-1 aggregate-mode=zero-latency pt=%2 ! "
               "capsfilter name=rtpcaps caps=\"%3\"")
        .arg(encoderText)
        .arg(payloadType)
        .arg(senderRtpCaps(QStringLiteral("video"), payloadType));
}

QString audioSenderDescription(int payloadType) {
    return QStringLiteral(
               "appsrc name=source format=time is-live=true do-timestamp=true "
               "max-buffers=8 leaky-type=downstream ! audioconvert ! audioresample ! "
               "audio/x-raw,rate=48000,channels=2 ! opusenc name=encoder frame-size=20 ! "
               "rtpopuspay name=payloader pt=%1 ! capsfilter name=rtpcaps caps=\"%2\"")
        .arg(payloadType)
        .arg(senderRtpCaps(QStringLiteral("audio"), payloadType));
}

QString videoReceiverDescription(VideoDecoder decoder) {
    // The depayloader asks the sender for a key frame when it joins late or loses packets;
    // the appsink keeps only the newest frame (the hub drops what the UI did not take). The
    // sender cuts each frame into slices, which the decoder's threads share. The converter is
    // named: while no shown item watches the track its pictures are dropped in front of it, and
    // the decoder goes on, so a picture is ready the moment the video shows again.
    const QString decoderText = decoder == VideoDecoder::Libav
                                    ? QStringLiteral("avdec_h264 max-threads=4")
                                    : QStringLiteral("openh264dec");
    return QStringLiteral(
               "queue max-size-buffers=0 max-size-time=200000000 ! "
               "rtph264depay request-keyframe=true wait-for-keyframe=true ! h264parse ! %1 ! "
               "%2 name=convert ! video/x-raw,format=BGRx ! "
               "appsink name=sink sync=false async=false max-buffers=1 drop=true")
        .arg(decoderText, QString::fromLatin1(kVideoConvert));
}

QString audioReceiverDescription(bool speakers) {
    const QString sink = speakers ? QStringLiteral("autoaudiosink sync=false")
                                  : QStringLiteral("fakesink sync=false async=false");
    return QStringLiteral("queue ! rtpopusdepay ! opusdec ! audioconvert ! audioresample ! %1")
        .arg(sink);
}

QRect screenInCapturedFrame(QSize frame, QSizeF screen) {
    if (frame.isEmpty() || screen.isEmpty()) {
        return QRect(QPoint(), frame);
    }
    // The scaled side is rounded down, like videoscale's integer scaling.
    const int toHeight = int(std::floor(frame.width() * screen.height() / screen.width()));
    if (toHeight <= frame.height()) {
        return QRect(0, (frame.height() - toHeight) / 2, frame.width(), toHeight);
    }
    const int toWidth = int(std::floor(frame.height() * screen.width() / screen.height()));
    return QRect((frame.width() - toWidth) / 2, 0, toWidth, frame.height());
}

QString videoCaptureTail(const VideoFormat& format) {
    // videoscale keeps the screen's shape inside the asked size with black bars
    // (screenInCapturedFrame says where the screen lands).
    return QStringLiteral(
               "%1 ! %2 ! videorate drop-only=true ! "
               "video/x-raw,format=I420,width=%3,height=%4,framerate=%5/1,"
               "pixel-aspect-ratio=1/1 ! appsink name=video %6")
        .arg(QString::fromLatin1(kVideoConvert), QString::fromLatin1(kVideoScale))
        .arg(format.width)
        .arg(format.height)
        .arg(format.frameRate)
        .arg(QString::fromLatin1(kCaptureSink));
}

QString screenCaptureDescription(const QString& display, const VideoFormat& format) {
    // use-damage=false: the whole screen every frame (damage tracking breaks under compositors);
    // the remote side draws its own pointer.
    return QStringLiteral(
               "ximagesrc display-name=\"%1\" show-pointer=false use-damage=false ! "
               "video/x-raw,framerate=%2/1 ! %3")
        .arg(display)
        .arg(format.frameRate)
        .arg(videoCaptureTail(format));
}

QString testVideoDescription(const VideoFormat& format) {
    return QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=%1,height=%2 ! %3")
        .arg(format.width)
        .arg(format.height)
        .arg(videoCaptureTail(format));
}

QString audioCaptureTail() {
    return QStringLiteral(
               "audioconvert ! audioresample ! "
               "audio/x-raw,format=S16LE,rate=48000,channels=2,layout=interleaved ! "
               "appsink name=audio %1")
        .arg(QString::fromLatin1(kCaptureSink));
}

QString testAudioDescription() {
    return QStringLiteral("audiotestsrc is-live=true wave=sine ! %1").arg(audioCaptureTail());
}

}  // namespace mediaplugin
