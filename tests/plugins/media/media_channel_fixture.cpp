/*
 * Runs connections against one media service and plays the signalling between them. Requests go
 * out through call and ok, which wait for the answer, while onEvent records what the service
 * announces in events_. negotiate carries the offer and the answer across and fills peerOf_ and
 * remoteSet_; forwardCandidates holds candidates in pending_ until both tables say that the
 * receiving side can take them. The lookups at the end read only the recorded events, so they tell
 * what has happened so far, not the present state.
 */
#include "tests/plugins/media/media_channel_fixture.h"

#include <optional>

#include "plugins/media/media_channel.h"
#include "tests/support/qt_wait.h"

namespace mediatest {

namespace method = app::media::method;
namespace event = app::media::event;

QString candidateType(const QString& candidate) {
    const QStringList fields = candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype typ = fields.indexOf(QStringLiteral("typ"));
    return typ >= 0 && typ + 1 < fields.size() ? fields[typ + 1] : QString();
}

MediaChannelFixture::MediaChannelFixture()
    : service_(&messenger_, nullptr, nullptr, [this](const char* deviceClass) {
          // cameras_ is read when the lambda is called, so a test can fill the list after
          // construction. Any other device class gets an empty list.
          return qstrcmp(deviceClass, "Video/Source") == 0
                     ? cameras_
                     : std::vector<mediaplugin::CaptureDevice>{};
      }) {
    QObject::connect(&messenger_, &telmora::Messenger::eventReceived, &messenger_,
                     [this](const QString& channel, const QString& name, const QVariant& v) {
                         if (channel == app::media::kChannel) {
                             onEvent(name, v.toMap());
                         }
                     });
}

telmora::MethodResult MediaChannelFixture::call(const QString& name, const QVariantMap& arguments) {
    std::optional<telmora::MethodResult> answer;
    messenger_.invokeMethod(app::media::kChannel, name, arguments,
                            [&answer](const telmora::MethodResult& r) { answer = r; });
    // An answer that stays out for 20 seconds becomes a failed result, so the caller's check
    // reports it instead of the test hanging.
    if (!tmtest::waitUntil([&answer] { return answer.has_value(); }, 20000)) {
        return telmora::MethodResult::failure(QStringLiteral("test: no answer"));
    }
    return *answer;
}

QVariantMap MediaChannelFixture::ok(const QString& name, const QVariantMap& arguments) {
    const telmora::MethodResult result = call(name, arguments);
    EXPECT_TRUE(result.ok()) << name.toStdString() << ": " << result.error().message.toStdString();
    return result.value().toMap();
}

QString MediaChannelFixture::openConnection(const QVariantMap& configuration) {
    const QString id = ok(method::createPeerConnection,
                          {{"configuration", configuration}, {"constraints", QVariantMap{}}})
                           .value("peerConnectionId")
                           .toString();
    for (const char* kind : {"audio", "video"}) {
        ok(method::addTransceiver,
           {{"peerConnectionId", id}, {"kind", kind}, {"direction", "sendrecv"}});
    }
    const QVariantMap options{
        {"ordered", true}, {"protocol", "sctp"}, {"negotiated", false}, {"id", 1}};
    // The channel is created before any offer, so the first offer already has a data section and
    // needs no second negotiation.
    channels_[id] = ok(method::createDataChannel,
                       {{"peerConnectionId", id}, {"label", "pc1-dc"}, {"options", options}})
                        .value("dataChannelId")
                        .toString();
    return id;
}

void MediaChannelFixture::negotiate(const QString& a, const QString& b,
                                    const std::function<QString(const QString&)>& answerSeenByA) {
    const QVariantMap offer = ok(method::createOffer, {{"peerConnectionId", a}});
    ASSERT_EQ(offer.value("type").toString(), "offer");
    ASSERT_TRUE(offer.value("sdp").toString().contains("H264"));
    ok(method::setLocalDescription, {{"peerConnectionId", a}, {"description", offer}});
    ok(method::setRemoteDescription, {{"peerConnectionId", b}, {"description", offer}});
    // From here b can take candidates; one added before its remote description would be refused.
    remoteSet_.insert(b, true);
    const QVariantMap answer = ok(method::createAnswer, {{"peerConnectionId", b}});
    ASSERT_EQ(answer.value("type").toString(), "answer");
    ok(method::setLocalDescription, {{"peerConnectionId", b}, {"description", answer}});
    QVariantMap seen = answer;
    if (answerSeenByA) {
        // Only a sees the rewritten text; b has already applied its own answer unchanged.
        seen.insert("sdp", answerSeenByA(answer.value("sdp").toString()));
    }
    ok(method::setRemoteDescription, {{"peerConnectionId", a}, {"description", seen}});
    remoteSet_.insert(a, true);
    // Until the two sides are paired here, forwardCandidates finds no receiver, so candidates
    // announced during the exchange stay in pending_.
    peerOf_.insert(a, b);
    peerOf_.insert(b, a);
    // Needed for the candidates already held: without another iceCandidate event nothing else
    // would send them on.
    forwardCandidates();
}

void MediaChannelFixture::connectPair(QString* a, QString* b, const QVariantMap& configuration) {
    *a = openConnection(configuration);
    *b = openConnection(configuration);
    negotiate(*a, *b);
    // A failed assertion leaves only this function; the calling test goes on with both ids set.
    ASSERT_TRUE(tmtest::waitUntil(
        [&] { return reached(*a, "connected") && reached(*b, "connected"); }, kConnectMs));
}

void MediaChannelFixture::connectPair(QString* a, QString* b) {
    connectPair(a, b, {{"iceServers", QVariantList{}}, {"sdpSemantics", "unified-plan"}});
}

void MediaChannelFixture::onEvent(const QString& name, const QVariantMap& payload) {
    events_.push_back({name, payload});
    if (name == event::iceCandidate) {
        pending_.push_back(
            {payload.value("peerConnectionId").toString(), payload.value("candidate").toMap()});
        forwardCandidates();
    }
}

void MediaChannelFixture::forwardCandidates() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        const QString to = peerOf_.value(it->first);
        // A candidate from a goes to b, so b's remote description is the one that counts, not a's.
        // Those that cannot go yet keep their order.
        if (to.isEmpty() || !remoteSet_.value(to)) {
            ++it;
            continue;
        }
        const QVariantMap arguments{{"peerConnectionId", to}, {"candidate", it->second}};
        // The answer is not awaited; a refusal only raises candidateFailures_ when it comes in.
        messenger_.invokeMethod(
            app::media::kChannel, method::addCandidate, arguments,
            [this](const telmora::MethodResult& r) { candidateFailures_ += r.ok() ? 0 : 1; });
        it = pending_.erase(it);
    }
}

std::vector<Event> MediaChannelFixture::eventsOf(const QString& id, const QString& name) const {
    std::vector<Event> found;
    for (const Event& e : events_) {
        if (e.name == name && e.payload.value("peerConnectionId").toString() == id) {
            found.push_back(e);
        }
    }
    return found;
}

// True once the state has been reported, even if the connection has since left it: a closed
// connection still counts as having reached "connected".
bool MediaChannelFixture::reached(const QString& id, const QString& state) const {
    for (const Event& e : eventsOf(id, event::connectionState)) {
        if (e.payload.value("state").toString() == state) {
            return true;
        }
    }
    return false;
}

bool MediaChannelFixture::channelOpen(const QString& id, const QString& channelId) const {
    for (const Event& e : eventsOf(id, event::dataChannelState)) {
        if (e.payload.value("dataChannelId") == channelId && e.payload.value("state") == "open") {
            return true;
        }
    }
    return false;
}

// With several channels of the same label, the one announced first is returned.
QString MediaChannelFixture::remoteChannel(const QString& id, const QString& label) const {
    for (const Event& e : eventsOf(id, event::dataChannel)) {
        if (e.payload.value("label") == label) {
            return e.payload.value("dataChannelId").toString();
        }
    }
    return {};
}

}  // namespace mediatest
