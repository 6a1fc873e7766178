// The bare pipeline built from the app's pipeline texts: it keeps what the app encodes, sends and
// decodes with, and only swaps the peer connection for UDP and the app's window for an X11 sink.
#include "bench/video/bare_pipeline.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <vector>

#include "plugins/media/pipeline_descriptions.h"

namespace {

using bench::AppPipelineTexts;
using bench::barePipeline;
using bench::BareSettings;
using bench::pipelineElements;
using bench::withProperty;

// The ends of these texts are what barePipeline has to swap: the capture closes with an appsink,
// the sender opens with an appsrc and the receiver closes with an appsink. The bitrate here is
// 2000 while kSettings asks for 2212, so the expected sender text shows which of the two won;
// key-int-max is 60 in both.
const AppPipelineTexts kApp{
    "ximagesrc display-name=\":5\" ! video/x-raw,framerate=30/1 ! videoscale ! "
    "appsink name=video sync=false",
    "appsrc name=source is-live=true ! queue leaky=downstream ! "
    "x264enc name=encoder tune=zerolatency key-int-max=60 bitrate=2000 ! "
    "rtph264pay name=payloader pt=102 ! capsfilter name=rtpcaps caps=\"application/x-rtp,a=1\"",
    "queue ! rtph264depay ! avdec_h264 max-threads=4 ! video/x-raw,format=BGRx ! "
    "appsink name=sink drop=true",
    "application/x-rtp,media=video,payload=102"};

// Filled by position: bitrate, key frame interval, UDP port, then the sink element. The first
// three are plain numbers, so swapping two of them still compiles.
const BareSettings kSettings{2212, 60, 5004, "ximagesink"};

// Spaces around a link do not matter, and an empty stretch between two links gives no element. An
// exclamation mark inside quotes belongs to the value, and the quotes stay in the element's text,
// unlike in gstLaunchArguments.
TEST(BarePipelineTest, ElementsSplitAtLinksButNotInsideQuotes) {
    const struct {
        const char* description;
        QStringList elements;
    } cases[] = {
        {"a ! b x=1 ! c", {"a", "b x=1", "c"}},
        {"  a!b  !  c  ", {"a", "b", "c"}},
        {"a caps=\"x ! y\" ! b", {"a caps=\"x ! y\"", "b"}},
        {"", {}},
        {"a ! ! b", {"a", "b"}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(pipelineElements(QString::fromUtf8(each.description)), each.elements)
            << each.description;
    }
}

// The arguments reach the parser without a shell in between, so the splitting has to remove the
// quotes itself: caps="x, y=(string)1" becomes the single argument caps=x, y=(string)1 with its
// space kept. The link stays as an argument of its own.
TEST(BarePipelineTest, LaunchArgumentsAreSplitAsAShellWould) {
    const struct {
        const char* description;
        QStringList arguments;
    } cases[] = {
        {"a x=1 ! b", {"a", "x=1", "!", "b"}},
        {"  a   !  b ", {"a", "!", "b"}},
        {"udpsrc caps=\"x, y=(string)1\" ! b", {"udpsrc", "caps=x, y=(string)1", "!", "b"}},
        {"ximagesrc display-name=\":5\"", {"ximagesrc", "display-name=:5"}},
        // An empty quoted value is still an argument.
        {"a name=\"\" b", {"a", "name=", "b"}},
        {"", {}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(bench::gstLaunchArguments(QString::fromUtf8(each.description)), each.arguments)
            << each.description;
    }
}

// A replaced property keeps its position and a missing one goes to the end. The name has to match
// in full: with bitrate-max=9 bitrate=2000, setting bitrate to 800 must leave the 9 alone.
TEST(BarePipelineTest, PropertyIsReplacedInPlaceOrAdded) {
    const struct {
        const char* element;
        const char* name;
        const char* value;
        const char* expected;
    } cases[] = {
        {"x264enc bitrate=2000 byte-stream=true", "bitrate", "800",
         "x264enc bitrate=800 byte-stream=true"},
        // A property whose name starts like another's is not that one.
        {"x264enc bitrate-max=9 bitrate=2000", "bitrate", "800",
         "x264enc bitrate-max=9 bitrate=800"},
        {"x264enc tune=zerolatency", "key-int-max", "120",
         "x264enc tune=zerolatency key-int-max=120"},
        // The factory is no property, and a quoted value keeps its spaces.
        {"bitrate", "bitrate", "1", "bitrate bitrate=1"},
        {"capsfilter caps=\"a, b=1\" x=1", "x", "2", "capsfilter caps=\"a, b=1\" x=2"},
    };
    // A failed expectation does not end the loop, so the element's text is printed to tell which
    // case it was.
    for (const auto& each : cases) {
        EXPECT_EQ(withProperty(each.element, each.name, each.value), QString(each.expected))
            << each.element;
    }
}

// The capture loses its appsink and the sender its appsrc, so videoscale links straight to the
// queue. The bitrate goes from 2000 to 2212, and the payloader's caps filter feeds udpsink on the
// port from the settings. With sync=false the packets leave without waiting for the clock, and
// with async=false the sink does not hold up the pipeline's state change until its first buffer.
TEST(BarePipelineTest, SenderIsTheAppsCaptureAndEncoderIntoUdp) {
    QString error;
    const auto bare = barePipeline(kApp, kSettings, &error);
    // This has to stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(bare) << error.toStdString();
    EXPECT_EQ(bare->sender,
              "ximagesrc display-name=\":5\" ! video/x-raw,framerate=30/1 ! videoscale ! "
              "queue leaky=downstream ! "
              "x264enc name=encoder tune=zerolatency key-int-max=60 bitrate=2212 ! "
              "rtph264pay name=payloader pt=102 ! "
              "capsfilter name=rtpcaps caps=\"application/x-rtp,a=1\" ! "
              "udpsink host=127.0.0.1 port=5004 sync=false async=false");
}

// UDP packets carry no caps, so the app's RTP caps go onto udpsrc; without them the depayloader
// would not know what it is given. The app's appsink makes way for videoconvert, which turns BGRx
// into a format the sink accepts, and the sink from the settings.
TEST(BarePipelineTest, ReceiverIsTheAppsDecodingDrawnOnTheSink) {
    QString error;
    const auto bare = barePipeline(kApp, kSettings, &error);
    ASSERT_TRUE(bare) << error.toStdString();
    EXPECT_EQ(bare->receiver,
              "udpsrc address=127.0.0.1 port=5004 caps=\"application/x-rtp,media=video,"
              "payload=102\" ! queue ! rtph264depay ! avdec_h264 max-threads=4 ! "
              "video/x-raw,format=BGRx ! videoconvert ! ximagesink sync=false");
}

// Each case breaks one thing and leaves the rest as in kApp and kSettings, so a refusal can only
// come from that change. Port 70000 is above 65535, the highest UDP port.
TEST(BarePipelineTest, TextsOfAnotherShapeAreRefused) {
    // Changes a copy, so kApp stays intact for the other cases and tests. The parameter is generic
    // because every lambda passed in has its own type.
    auto with = [](auto change) {
        AppPipelineTexts texts = kApp;
        change(texts);
        return texts;
    };
    const struct {
        const char* what;
        AppPipelineTexts texts;
        BareSettings settings;
    } cases[] = {
        {"capture without appsink",
         with([](AppPipelineTexts& t) { t.capture = "ximagesrc ! videoscale ! fakesink"; }),
         kSettings},
        {"sender without appsrc",
         with([](AppPipelineTexts& t) { t.sender = "queue ! x264enc ! rtph264pay"; }), kSettings},
        {"sender without x264enc",
         with([](AppPipelineTexts& t) { t.sender = "appsrc ! openh264enc ! rtph264pay"; }),
         kSettings},
        {"receiver without appsink",
         with([](AppPipelineTexts& t) { t.receiver = "queue ! avdec_h264 ! fakesink"; }),
         kSettings},
        {"no RTP caps", with([](AppPipelineTexts& t) { t.rtpCaps.clear(); }), kSettings},
        {"no port", kApp, BareSettings{2212, 60, 0, "ximagesink"}},
        {"port out of range", kApp, BareSettings{2212, 60, 70000, "ximagesink"}},
    };
    for (const auto& each : cases) {
        // A fresh string for each case, so a message left by an earlier refusal cannot satisfy the
        // check that this one explained itself.
        QString error;
        EXPECT_FALSE(barePipeline(each.texts, each.settings, &error)) << each.what;
        EXPECT_FALSE(error.isEmpty()) << each.what;
    }
}

// The app's own texts give two pipelines GStreamer builds: every element exists and every
// property and value is one it takes.
TEST(BarePipelineTest, AppsTextsGivePipelinesGStreamerBuilds) {
    // Has to come before the parsing below, which looks up element factories in the registry that
    // this call loads.
    gst_init(nullptr, nullptr);
    // The 60 frames a second decide the key frame interval expected at the end of the test.
    const mediaplugin::VideoFormat format{1920, 1080, 60};
    const int payloadType = mediaplugin::kVideoPayloadType;
    const AppPipelineTexts app{
        mediaplugin::screenCaptureDescription(QStringLiteral(":77"), format),
        mediaplugin::videoSenderDescription(mediaplugin::VideoEncoder::X264, payloadType),
        mediaplugin::videoReceiverDescription(mediaplugin::VideoDecoder::Libav),
        mediaplugin::senderRtpCaps(QStringLiteral("video"), payloadType)};
    // Bitrate and key frame interval come from the app's own functions, so the bare pipeline is
    // held to the app's rates for this format.
    const BareSettings settings{mediaplugin::videoBitrateKbps(format),
                                mediaplugin::keyFrameInterval(format.frameRate), 5004,
                                "ximagesink"};
    QString error;
    const auto bare = barePipeline(app, settings, &error);
    ASSERT_TRUE(bare) << error.toStdString();
    // Parsed from the arguments gst-launch-1.0 is given, as it parses them.
    for (const QString& description : {bare->sender, bare->receiver}) {
        // Owns the UTF-8 bytes. argv below holds only pointers into them, so this vector must stay
        // alive and unchanged until the parse is done.
        std::vector<QByteArray> arguments;
        for (const QString& argument : bench::gstLaunchArguments(description)) {
            arguments.push_back(argument.toUtf8());
        }
        std::vector<const gchar*> argv;
        for (const QByteArray& argument : arguments) {
            argv.push_back(argument.constData());
        }
        // The parser takes no count and stops at the null pointer.
        argv.push_back(nullptr);
        GError* parseError = nullptr;
        // Without the fatal flag the parser may hand back a partly built pipeline together with an
        // error, and the check for a pipeline would pass despite a wrong element or property.
        GstElement* pipeline =
            gst_parse_launchv_full(argv.data(), nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &parseError);
        // Does not stop the test, so the error and pipeline are still released and the receiver is
        // tried even when the sender fails.
        EXPECT_TRUE(pipeline) << description.toStdString() << "\n"
                              << (parseError ? parseError->message : "");
        if (parseError) {
            g_error_free(parseError);
        }
        if (pipeline) {
            // The pipeline was built but never started, so it can be released without first being
            // set back to the NULL state.
            gst_object_unref(pipeline);
        }
    }
    // The encoder runs at the rate the app sets for this size, not the text's placeholder.
    EXPECT_TRUE(bare->sender.contains(
        QStringLiteral(" bitrate=%1").arg(mediaplugin::videoBitrateKbps(format))));
    // 60 frames a second must give 120, a key frame every two seconds. The leading space keeps the
    // match at the start of a property name.
    EXPECT_TRUE(bare->sender.contains(QStringLiteral(" key-int-max=120")));
}

}  // namespace
