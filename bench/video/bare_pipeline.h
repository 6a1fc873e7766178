// The bare pipeline the app's video is compared with: the app's own capture, encoder, payloader
// and decoder, joined by RTP over loopback UDP instead of a peer connection, and drawn by a plain
// X11 video sink instead of the app's window. Built from the app's pipeline texts, so that a
// change of the app's settings changes the comparison with it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace bench {

// The app's texts for one configuration, as its media plug-in builds them.
struct AppPipelineTexts {
    QString capture;   // the screen capture, ending in an appsink
    QString sender;    // from an appsrc to the RTP caps
    QString receiver;  // from RTP to an appsink of frames to draw
    QString rtpCaps;   // the caps of the RTP the sender sends
};

struct BareSettings {
    int bitrateKbps = 0;       // as the app sets the encoder for the capture's size and rate
    int keyFrameInterval = 0;  // frames
    int port = 0;              // UDP, on 127.0.0.1
    QString videoSink = QStringLiteral("ximagesink");
};

// Two gst-launch-1.0 descriptions: one process sends, the other receives and draws.
struct BarePipeline {
    QString sender;
    QString receiver;
};

// The elements of a pipeline description, in order, each trimmed: the text between the links
// ('!'), where a '!' inside double quotes is no link.
QStringList pipelineElements(const QString& description);

// An element's text with a property set to a value: the property's old value replaced, or the
// property added at the end.
QString withProperty(const QString& element, const QString& name, const QString& value);

// The arguments that give gst-launch-1.0 the description, as a shell would split it: at spaces
// outside double quotes, the quotes taken away (gst-launch-1.0 keeps each argument whole, so a
// description passed as one argument would be one word).
QStringList gstLaunchArguments(const QString& description);

// The bare pipeline for the app's texts; nothing, with the reason in *error, when a text does not
// have the shape the app's texts have (a capture and receiver ending in an appsink, a sender
// starting at an appsrc and holding an x264enc).
std::optional<BarePipeline> barePipeline(const AppPipelineTexts& app, const BareSettings& settings,
                                         QString* error);

}  // namespace bench
