// The media plug-in's pure rules: ICE server URLs for webrtcbin and what is read from SDP.
#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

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
