// The GStreamer pipeline texts of the plug-in, kept apart from the code that runs them so that the
// choices (codecs, payload types, latency settings, sizes) are in one place and can be checked.
#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace mediaplugin {

// Payload types the first offer proposes (dynamic range); the answer may settle on others.
inline constexpr int kVideoPayloadType = 102;
inline constexpr int kAudioPayloadType = 111;

enum class VideoEncoder { X264, OpenH264 };
enum class VideoDecoder { Libav, OpenH264 };

struct VideoFormat {
    int width = 0;
    int height = 0;
    int frameRate = 0;
};

// The codec preferences of a new transceiver ("audio": Opus, "video": H.264 constrained baseline
// with packetization mode 1), so that the first offer already names them; empty for another kind.
QString transceiverCaps(const QString& kind, int payloadType);

// A bit rate for a picture of this size: about 0.08 bits per pixel, 300 kbit/s to 8 Mbit/s.
int videoBitrateKbps(const VideoFormat& format);
// A key frame about every two seconds.
int keyFrameInterval(int frameRate);

// The sending branch of a connection: "appsrc name=source" fed by a local track, the encoder
// ("encoder"), the payloader ("payloader") and the RTP caps ("rtpcaps"), whose source pad is
// left open for webrtcbin.
QString videoSenderDescription(VideoEncoder encoder, int payloadType);
QString audioSenderDescription(int payloadType);
// The RTP caps at the end of a sending branch.
QString senderRtpCaps(const QString& kind, int payloadType);

// The receiving branches: from the RTP of webrtcbin's source pad through the converter
// ("convert") to an appsink "sink" of BGRx frames, or to the speakers.
QString videoReceiverDescription(VideoDecoder decoder);
QString audioReceiverDescription(bool speakers);

// Where a screen of the given size lands in a captured frame: the capture keeps its own size and
// the screen's shape (square pixels), scaling the screen to the full width or the full height and
// filling the rest with black bars split evenly (the odd pixel at the end), as videoscale does
// with its borders. The whole frame when a size is empty.
QRect screenInCapturedFrame(QSize frame, QSizeF screen);

// Capture pipelines ending in "appsink name=video" (I420 of the given format) or
// "appsink name=audio" (48 kHz stereo S16LE).
QString screenCaptureDescription(const QString& display, const VideoFormat& format);
QString testVideoDescription(const VideoFormat& format);
QString videoCaptureTail(const VideoFormat& format);
QString testAudioDescription();
QString audioCaptureTail();

}  // namespace mediaplugin
