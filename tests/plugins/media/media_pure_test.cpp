// The media plug-in's pure rules: ICE settings for webrtcbin, picking cameras, what is read from
// and written to SDP, and message sizes.
#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include "plugins/media/capture_devices.h"
#include "plugins/media/data_channel.h"
#include "plugins/media/ice_servers.h"
#include "plugins/media/pipeline_descriptions.h"
#include "plugins/media/sdp_utils.h"

namespace {

using namespace mediaplugin;

struct TurnCase {
    const char* url;
    const char* user;
    const char* password;
    const char* expected;  // nullptr: not a TURN server webrtcbin can use
};

class TurnUrlTest : public testing::TestWithParam<TurnCase> {};

TEST_P(TurnUrlTest, BecomesWebrtcbinUrl) {
    const TurnCase& c = GetParam();
    const auto url = turnServerUrl(QString::fromUtf8(c.url), QString::fromUtf8(c.user),
                                   QString::fromUtf8(c.password));
    if (c.expected == nullptr) {
        EXPECT_FALSE(url.has_value()) << url.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toStdString(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TurnUrlTest,
    testing::Values(
        // TURN REST credentials: "expiry:name" user and a Base64 password.
        TurnCase{"turn:127.0.0.1:3478?transport=udp", "1700000000:dev-1",
                 "ab+c/d==", "turn://1700000000%3Adev-1:ab%2Bc%2Fd%3D%3D@127.0.0.1:3478"},
        TurnCase{"turn:turn.example.com:3478", "u", "p", "turn://u:p@turn.example.com:3478"},
        TurnCase{"turn:turn.example.com:443?transport=tcp", "u@x", "p w",
                 "turn://u%40x:p%20w@turn.example.com:443?transport=tcp"},
        TurnCase{"turns:turn.example.com:5349", "u", "p", "turns://u:p@turn.example.com:5349"},
        TurnCase{"turn:[::1]:3478", "u", "p", "turn://u:p@[::1]:3478"},
        TurnCase{"stun:127.0.0.1:3478", "u", "p", nullptr},
        TurnCase{"turn:127.0.0.1:3478", "", "p", nullptr}, TurnCase{"turn:", "u", "p", nullptr},
        TurnCase{"127.0.0.1:3478", "u", "p", nullptr}));

TEST(IceServerSettingsTest, SortsStunAndTurnFromEveryUrlForm) {
    const QVariantMap configuration{
        {"iceServers",
         QVariantList{
             QVariantMap{{"urls", "stun:stun.example.com:19302"}},
             QVariantMap{{"urls", QVariantList{"turn:a.example.com:3478?transport=udp",
                                               "turn:b.example.com:3478?transport=tcp"}},
                         {"username", "17:n"},
                         {"credential", "pw"}},
             QVariantMap{{"urls", "stun:second.example.com:3478"}},
         }},
        {"sdpSemantics", "unified-plan"}};
    const IceServerSettings settings = iceServerSettings(configuration);
    EXPECT_EQ(settings.stunServer.toStdString(), "stun://stun.example.com:19302");
    EXPECT_EQ(settings.turnServers,
              QStringList({"turn://17%3An:pw@a.example.com:3478",
                           "turn://17%3An:pw@b.example.com:3478?transport=tcp"}));
    EXPECT_TRUE(iceServerSettings({}).turnServers.isEmpty());
}

struct PolicyCase {
    QVariant value;  // invalid: the configuration has no "iceTransportPolicy"
    std::optional<IceTransportPolicy> expected;
};

class IceTransportPolicyTest : public testing::TestWithParam<PolicyCase> {};

TEST_P(IceTransportPolicyTest, ReadsTheConfiguration) {
    QVariantMap configuration{{"iceServers", QVariantList{}}};
    if (GetParam().value.isValid()) {
        configuration.insert("iceTransportPolicy", GetParam().value);
    }
    EXPECT_EQ(iceTransportPolicy(configuration), GetParam().expected)
        << GetParam().value.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, IceTransportPolicyTest,
    testing::Values(PolicyCase{QVariant(), IceTransportPolicy::All},
                    PolicyCase{QVariant::fromValue(nullptr), IceTransportPolicy::All},
                    PolicyCase{"all", IceTransportPolicy::All},
                    PolicyCase{"relay", IceTransportPolicy::Relay},
                    // The browser's names only, exactly.
                    PolicyCase{"Relay", std::nullopt}, PolicyCase{"relay ", std::nullopt},
                    PolicyCase{"none", std::nullopt}, PolicyCase{"", std::nullopt},
                    PolicyCase{1, std::nullopt}));

struct NextCameraCase {
    QStringList keys;
    const char* current;
    std::optional<std::size_t> expected;
};

class NextCameraTest : public testing::TestWithParam<NextCameraCase> {};

TEST_P(NextCameraTest, FollowsTheListAndWrapsAround) {
    const NextCameraCase& c = GetParam();
    EXPECT_EQ(nextDevice(c.keys, QString::fromUtf8(c.current)), c.expected)
        << c.keys.join(',').toStdString() << " from " << c.current;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NextCameraTest,
    testing::Values(NextCameraCase{{"/dev/video0", "/dev/video2"}, "/dev/video0", 1},
                    NextCameraCase{{"/dev/video0", "/dev/video2", "/dev/video4"}, "/dev/video2", 2},
                    NextCameraCase{{"/dev/video0", "/dev/video2", "/dev/video4"}, "/dev/video4", 0},
                    // Only the camera the track shows: there is no other.
                    NextCameraCase{{"/dev/video0"}, "/dev/video0", std::nullopt},
                    NextCameraCase{{}, "/dev/video0", std::nullopt},
                    NextCameraCase{{}, "", std::nullopt},
                    // Its camera went away, or it shows a generated picture: the first one.
                    NextCameraCase{{"/dev/video2", "/dev/video4"}, "/dev/video0", 0},
                    NextCameraCase{{"/dev/video2"}, "", 0},
                    // Cameras nothing tells apart from the current one are passed over.
                    NextCameraCase{{"Cam", "Cam", "Other"}, "Cam", 2},
                    NextCameraCase{{"Cam", "Cam"}, "Cam", std::nullopt}));

TEST(CaptureDeviceTest, FoundByNameOrAnyPathAndKeyedByTheFirstPath) {
    const std::vector<CaptureDevice> devices{
        {"Built-in camera", {"/dev/video0"}, {}},
        {"USB camera", {"/dev/video2", "v4l2_input.usb-cam"}, {}},
        {"Virtual camera", {}, {}},
    };
    EXPECT_EQ(findDevice(devices, ""), 0u);
    EXPECT_EQ(findDevice(devices, "USB camera"), 1u);
    EXPECT_EQ(findDevice(devices, "v4l2_input.usb-cam"), 1u);
    EXPECT_EQ(findDevice(devices, "Virtual camera"), 2u);
    EXPECT_EQ(findDevice(devices, "/dev/video9"), std::nullopt);
    EXPECT_EQ(devices[1].key(), "/dev/video2");
    EXPECT_EQ(devices[2].key(), "Virtual camera");
}

// Two m-lines as webrtcbin writes them (audio, then video), CRLF line ends.
const QString kSdp = QStringLiteral(
    "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE audio0 video1\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:audio0\r\na=rtpmap:111 OPUS/48000/2\r\n"
    "a=msid:stream-a track-a\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 102\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:102 H264/90000\r\n"
    "a=mid:video1\r\na=msid:- track-v\r\n");

TEST(SdpUtilsTest, ReadsEachMLineOnItsOwn) {
    EXPECT_EQ(midOfMLine(kSdp, 0), "audio0");
    EXPECT_EQ(midOfMLine(kSdp, 1), "video1");
    EXPECT_EQ(midOfMLine(kSdp, 2), "");
    EXPECT_EQ(midOfMLine(kSdp, -1), "");

    EXPECT_EQ(payloadTypeOf(kSdp, 1, "h264"), 102);
    EXPECT_EQ(payloadTypeOf(kSdp, 0, "OPUS"), 111);
    EXPECT_EQ(payloadTypeOf(kSdp, 0, "H264"), std::nullopt);  // the video line's codec

    EXPECT_EQ(streamIdsOfMLine(kSdp, 0), QStringList{"stream-a"});
    EXPECT_TRUE(streamIdsOfMLine(kSdp, 1).isEmpty());  // "-": no stream
}

const QString kDataSection = QStringLiteral(
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\n"
    "a=mid:2\r\na=sctp-port:5000\r\n");
const QString kVideoSection =
    QStringLiteral("m=video 9 UDP/TLS/RTP/SAVPF 102\r\na=rtpmap:102 H264/90000\r\na=mid:1\r\n");

TEST(SdpUtilsTest, MaxMessageSizeGoesOnTheDataChannelsMLineOnce) {
    const QString attribute = QStringLiteral("a=max-message-size:65536\r\n");
    // Data channels last, in the middle, and a text without its last line end.
    const QString last = withMaxMessageSize(kSdp + kDataSection, 65536);
    EXPECT_EQ(last, kSdp + kDataSection + attribute);
    const QString middle = withMaxMessageSize(kDataSection + kVideoSection, 65536);
    EXPECT_EQ(middle, kDataSection + attribute + kVideoSection);
    QString unterminated = kDataSection;
    unterminated.chop(2);
    EXPECT_EQ(withMaxMessageSize(unterminated, 65536), kDataSection + attribute.chopped(2));
    // Kept as it is: an attribute is there already, or there are no data channels.
    const QString named = kDataSection + QStringLiteral("a=max-message-size:1000\r\n");
    EXPECT_EQ(withMaxMessageSize(named, 65536), named);
    EXPECT_EQ(withMaxMessageSize(kSdp, 65536), kSdp);
    // What is written is read back, from the data channels' m-line only.
    EXPECT_EQ(maxMessageSizeOf(last), 65536);
    EXPECT_EQ(maxMessageSizeOf(kSdp + kDataSection), std::nullopt);
    EXPECT_EQ(maxMessageSizeOf(kVideoSection + "a=max-message-size:5\r\n" + kDataSection),
              std::nullopt);
}

struct SendableCase {
    const char* remoteAttribute;  // nullptr: no remote description yet
    qint64 expected;
};

class SendableMessageSizeTest : public testing::TestWithParam<SendableCase> {};

TEST_P(SendableMessageSizeTest, IsTheSmallerOfBothSidesLimits) {
    const SendableCase& c = GetParam();
    const QString remote =
        c.remoteAttribute ? kDataSection + QString::fromLatin1(c.remoteAttribute) : QString();
    EXPECT_EQ(sendableMessageSize(65536, remote), c.expected)
        << (c.remoteAttribute ? c.remoteAttribute : "none");
}

INSTANTIATE_TEST_SUITE_P(
    PeersLimits, SendableMessageSizeTest,
    testing::Values(SendableCase{nullptr, 65536},                          // no peer yet
                    SendableCase{"", 65536},                               // none named: 64 KB
                    SendableCase{"a=max-message-size:1000\r\n", 1000},     // smaller
                    SendableCase{"a=max-message-size:262144\r\n", 65536},  // larger
                    SendableCase{"a=max-message-size:0\r\n", 65536},       // any size
                    SendableCase{"a=max-message-size:lots\r\n", 65536},    // unreadable
                    SendableCase{"a=max-message-size:-5\r\n", 65536}));

TEST(DataChannelRulesTest, RefusesOnlyMessagesLongerThanTheLimit) {
    EXPECT_TRUE(messageSizeRefusal(0, 1000).isEmpty());
    EXPECT_TRUE(messageSizeRefusal(1000, 1000).isEmpty());
    EXPECT_TRUE(messageSizeRefusal(1 << 30, 0).isEmpty());  // no limit
    const QString refused = messageSizeRefusal(1001, 1000);
    EXPECT_TRUE(refused.contains("1001") && refused.contains("1000")) << refused.toStdString();
}

TEST(PipelineDescriptionsTest, OfferCodecsAndRatesFitTheVideo) {
    const QString video = transceiverCaps("video", 102);
    EXPECT_TRUE(video.contains("encoding-name=H264"));
    EXPECT_TRUE(video.contains("payload=102"));
    EXPECT_TRUE(video.contains("packetization-mode=(string)1"));
    EXPECT_TRUE(transceiverCaps("audio", 111).contains("encoding-name=OPUS"));
    EXPECT_TRUE(transceiverCaps("text", 100).isEmpty());

    EXPECT_EQ(keyFrameInterval(30), 60);
    EXPECT_EQ(videoBitrateKbps({320, 240, 30}), 300);     // the floor
    EXPECT_EQ(videoBitrateKbps({7680, 4320, 60}), 8000);  // the ceiling
    const int hd = videoBitrateKbps({1280, 720, 30});
    EXPECT_GT(hd, videoBitrateKbps({640, 360, 30}));
    EXPECT_GT(videoBitrateKbps({1920, 1080, 30}), hd);
}

}  // namespace
