// Data channels of real webrtcbin connections in one process: what a channel reports once its
// wrapper or its connection is gone, messages that arrive before anyone listens, message sizes,
// and closing one channel.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>
#include <QVariantMap>

#include "plugins/media/data_channel.h"
#include "plugins/media/media_channel.h"
#include "plugins/media/peer_connection.h"
#include "tests/plugins/media/media_channel_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

namespace method = app::media::method;
namespace event = app::media::event;

using mediatest::Event;
using mediatest::kConnectMs;

class DataChannelTest : public mediatest::MediaChannelFixture {
protected:
    // A connected pair whose control channels are open both ways; *received is the channel on b
    // that carries what a sends on its own.
    void openPair(QString* a, QString* b, QString* received) {
        connectPair(a, b);
        ASSERT_TRUE(
            tmtest::waitUntil([&] { return channelOpen(*a, channels_.value(*a)); }, kConnectMs));
        ASSERT_TRUE(tmtest::waitUntil(
            [&] {
                *received = remoteChannel(*b, "pc1-dc");
                return !received->isEmpty() && channelOpen(*b, *received);
            },
            kConnectMs));
    }

    // Sends without waiting for the answer.
    void sendAsync(const QVariantMap& arguments) {
        messenger_.invokeMethod(app::media::kChannel, method::dataChannelSend, arguments,
                                [](const telmora::MethodResult&) {});
    }
    // Fifty messages each way at once: a's own channel towards b, b's answer channel towards a.
    void floodBothWays(const QString& a, const QString& b, const QString& received) {
        for (int i = 0; i < 50; ++i) {
            sendText(b, received, QStringLiteral("to a %1").arg(i));
            sendText(a, channels_.value(a), QStringLiteral("to b %1").arg(i));
        }
    }

    void sendText(const QString& id, const QString& channelId, const QString& text) {
        sendAsync({{"peerConnectionId", id}, {"dataChannelId", channelId}, {"text", text}});
    }

    // The messages that arrived on a channel, in order (text, or the binary bytes).
    std::vector<QVariantMap> messagesOn(const QString& id, const QString& channelId) const {
        std::vector<QVariantMap> found;
        for (const Event& e : eventsOf(id, event::dataChannelMessage)) {
            if (e.payload.value("dataChannelId") == channelId) {
                found.push_back(e.payload);
            }
        }
        return found;
    }

    // The index of the first event with this name and channel, or -1.
    int indexOf(const QString& name, const QString& channelId) const {
        for (size_t i = 0; i < events_.size(); ++i) {
            if (events_[i].name == name && events_[i].payload.value("dataChannelId") == channelId) {
                return int(i);
            }
        }
        return -1;
    }

    // The index of a's "closed" connection state among all events, or -1.
    int closedAt(const QString& id) const {
        for (size_t i = 0; i < events_.size(); ++i) {
            const Event& e = events_[i];
            if (e.name == event::connectionState && e.payload.value("peerConnectionId") == id &&
                e.payload.value("state") == "closed") {
                return int(i);
            }
        }
        return -1;
    }
};

// Closing a connection closes its channels, which report "closing" on webrtcbin's side while the
// wrappers are being dropped; messages still in flight arrive in the same moment. None of it may
// reach a wrapper that is gone, and nothing of a closed connection's channels is reported after
// its "closed".
TEST_F(DataChannelTest, NothingOfAClosedConnectionsChannelsArrivesAfterItsClosed) {
    for (int round = 0; round < 4; ++round) {
        QString a;
        QString b;
        QString received;
        openPair(&a, &b, &received);
        floodBothWays(a, b, received);
        ok(method::closePeerConnection, {{"peerConnectionId", a}});
        const int closed = closedAt(a);
        ASSERT_GE(closed, 0);
        // Let whatever was queued on webrtcbin's threads come through.
        QTest::qWait(300);
        for (size_t i = size_t(closed) + 1; i < events_.size(); ++i) {
            const Event& e = events_[i];
            EXPECT_FALSE(e.payload.value("peerConnectionId") == a &&
                         e.name.startsWith("dataChannel"))
                << "round " << round << ": " << e.name.toStdString() << " after closed";
        }
        ok(method::disposePeerConnection, {{"peerConnectionId", a}});
        ok(method::disposePeerConnection, {{"peerConnectionId", b}});
    }
}

// Disposing both ends while messages are in flight: the queued reports of the channels find
// neither their wrappers nor their connections, and nothing of either is reported afterwards.
TEST_F(DataChannelTest, DisposingWhileMessagesAreInFlightReportsNothingMore) {
    for (int round = 0; round < 4; ++round) {
        QString a;
        QString b;
        QString received;
        openPair(&a, &b, &received);
        floodBothWays(a, b, received);
        ok(method::disposePeerConnection, {{"peerConnectionId", a}});
        ok(method::disposePeerConnection, {{"peerConnectionId", b}});
        const size_t disposedAt = events_.size();
        QTest::qWait(300);
        for (size_t i = disposedAt; i < events_.size(); ++i) {
            const QString id = events_[i].payload.value("peerConnectionId").toString();
            EXPECT_TRUE(id != a && id != b)
                << "round " << round << ": " << events_[i].name.toStdString() << " of "
                << id.toStdString() << " after dispose";
        }
    }
}

// A peer may greet on a channel the moment it opens. Here the peer opens a channel and sends on
// it at once while this side's UI thread is busy, so that webrtcbin hands on the channel and its
// messages before anything on the UI thread knows of the channel: all of them reach the app, in
// order, after the channel itself and its "open".
TEST_F(DataChannelTest, WhatThePeerSendsAsTheChannelOpensArrivesInOrder) {
    QString a;
    QString b;
    QString received;
    openPair(&a, &b, &received);
    mediaplugin::PeerConnection* peer = service_.peerConnection(a);
    ASSERT_NE(peer, nullptr);
    QString greeting;
    ASSERT_EQ(peer->createDataChannel("greeting", {{"ordered", true}}, &greeting), QString());
    // Without the event loop: the first send that the channel takes is the moment it is open.
    QDeadlineTimer deadline(kConnectMs);
    while (!peer->send(greeting, {{"text", "hello 0"}}).isEmpty()) {
        ASSERT_FALSE(deadline.hasExpired());
        QThread::msleep(1);
    }
    for (int i = 1; i < 5; ++i) {
        ASSERT_EQ(peer->send(greeting, {{"text", QStringLiteral("hello %1").arg(i)}}), QString());
    }
    // Still no event loop: the other side's webrtcbin receives all of it meanwhile.
    QThread::msleep(1500);

    QString channel;
    ASSERT_TRUE(tmtest::waitUntil(
        [&] {
            channel = remoteChannel(b, "greeting");
            return !channel.isEmpty() && messagesOn(b, channel).size() >= 5;
        },
        kConnectMs))
        << messagesOn(b, remoteChannel(b, "greeting")).size() << " of 5 messages arrived";
    QTest::qWait(200);
    const std::vector<QVariantMap> messages = messagesOn(b, channel);
    ASSERT_EQ(messages.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(messages[size_t(i)].value("text").toString(), QStringLiteral("hello %1").arg(i));
    }
    const int announced = indexOf(event::dataChannel, channel);
    const int opened = indexOf(event::dataChannelState, channel);
    const int first = indexOf(event::dataChannelMessage, channel);
    EXPECT_LT(announced, opened);
    EXPECT_LT(opened, first);
    EXPECT_TRUE(channelOpen(b, channel));
}

// The state events of one channel, in order.
std::vector<QString> statesOf(const std::vector<Event>& events, const QString& channelId) {
    std::vector<QString> states;
    for (const Event& e : events) {
        if (e.name == event::dataChannelState && e.payload.value("dataChannelId") == channelId) {
            states.push_back(e.payload.value("state").toString());
        }
    }
    return states;
}

// Either end may close a channel. Both ends then report it closed, nothing arrives after
// "closed", neither end can send on it any more, and the connection's other channels go on.
// Messages still in flight either way when the close is asked for may be dropped by webrtcbin,
// so a file's channel is closed once its last acknowledgement has arrived.
TEST_F(DataChannelTest, ClosingOneChannelClosesBothEndsAndNothingMoreArrives) {
    QString a;
    QString b;
    QString control;
    openPair(&a, &b, &control);
    for (const bool openerCloses : {true, false}) {
        SCOPED_TRACE(openerCloses ? "the opener closes" : "the peer closes");
        const QString label = openerCloses ? "file-1" : "file-2";
        const QString own =
            ok(method::createDataChannel, {{"peerConnectionId", a},
                                           {"label", label},
                                           {"options", QVariantMap{{"ordered", true}}}})
                .value("dataChannelId")
                .toString();
        QString theirs;
        ASSERT_TRUE(tmtest::waitUntil(
            [&] {
                theirs = remoteChannel(b, label);
                return channelOpen(a, own) && !theirs.isEmpty() && channelOpen(b, theirs);
            },
            kConnectMs));
        const QString closer = openerCloses ? a : b;
        const QString closed = openerCloses ? own : theirs;
        const QByteArray chunk(16000, 'c');
        auto burst = [&](int count) {
            for (int i = 0; i < count; ++i) {
                sendAsync({{"peerConnectionId", a}, {"dataChannelId", own}, {"binary", chunk}});
                sendText(b, theirs, QStringLiteral("ack %1").arg(i));
            }
        };
        burst(20);
        ASSERT_TRUE(tmtest::waitUntil(
            [&] { return messagesOn(b, theirs).size() == 20 && messagesOn(a, own).size() == 20; },
            kConnectMs));
        // More in flight both ways as the close is asked for: webrtcbin may drop it, but none of
        // it may be reported after "closed".
        burst(10);
        ok(method::closeDataChannel, {{"peerConnectionId", closer}, {"dataChannelId", closed}});
        ASSERT_TRUE(tmtest::waitUntil(
            [&] {
                return !statesOf(events_, own).empty() &&
                       statesOf(events_, own).back() == "closed" &&
                       statesOf(events_, theirs).back() == "closed";
            },
            kConnectMs))
            << "a: " << statesOf(events_, own).back().toStdString()
            << ", b: " << statesOf(events_, theirs).back().toStdString();
        const std::vector<QString> closerStates = statesOf(events_, closed);
        ASSERT_GE(closerStates.size(), 2u);
        EXPECT_EQ(closerStates[closerStates.size() - 2], "closing");
        QTest::qWait(300);  // whatever webrtcbin still had queued

        for (const QString& channel : {own, theirs}) {
            const int closedAt = [&] {
                for (size_t i = 0; i < events_.size(); ++i) {
                    if (events_[i].payload.value("dataChannelId") == channel &&
                        events_[i].payload.value("state") == "closed") {
                        return int(i);
                    }
                }
                return -1;
            }();
            for (size_t i = size_t(closedAt) + 1; i < events_.size(); ++i) {
                EXPECT_NE(events_[i].payload.value("dataChannelId"), channel)
                    << events_[i].name.toStdString() << " after closed";
            }
        }
        EXPECT_LE(messagesOn(b, theirs).size(), 30u);
        EXPECT_LE(messagesOn(a, own).size(), 30u);
        for (const auto& [id, channel] : {std::pair{a, own}, std::pair{b, theirs}}) {
            const telmora::MethodResult late =
                call(method::dataChannelSend,
                     {{"peerConnectionId", id}, {"dataChannelId", channel}, {"text", "late"}});
            EXPECT_FALSE(late.ok());
            EXPECT_TRUE(late.error().message.contains("closed"))
                << late.error().message.toStdString();
            // Closing what is closed already has nothing left to do.
            ok(method::closeDataChannel, {{"peerConnectionId", id}, {"dataChannelId", channel}});
        }

        // The control channel is untouched.
        const size_t before = messagesOn(b, control).size();
        ok(method::dataChannelSend,
           {{"peerConnectionId", a}, {"dataChannelId", channels_.value(a)}, {"text", "still"}});
        ASSERT_TRUE(
            tmtest::waitUntil([&] { return messagesOn(b, control).size() > before; }, kConnectMs));
        EXPECT_EQ(messagesOn(b, control).back().value("text").toString(), "still");
    }
}

TEST_F(DataChannelTest, ClosingAnUnknownChannelFails) {
    QString a;
    QString b;
    QString control;
    openPair(&a, &b, &control);
    struct Case {
        QString peerConnectionId;
        QString dataChannelId;
        const char* reason;
    };
    const std::vector<Case> cases{
        {a, "pc-1-dc-99", "no such data channel"},
        {a, "", "no such data channel"},
        // The channel exists, but on the other connection.
        {b, channels_.value(a), "no such data channel"},
        {"pc-99", channels_.value(a), "no such peer connection"},
    };
    for (const Case& c : cases) {
        const telmora::MethodResult answer =
            call(method::closeDataChannel,
                 {{"peerConnectionId", c.peerConnectionId}, {"dataChannelId", c.dataChannelId}});
        ASSERT_FALSE(answer.ok()) << c.dataChannelId.toStdString();
        EXPECT_TRUE(answer.error().message.contains(c.reason))
            << answer.error().message.toStdString();
    }
    EXPECT_EQ(statesOf(events_, channels_.value(a)).back(), "open");
    EXPECT_EQ(statesOf(events_, control).back(), "open");
}

// The message size limit is announced in the offer and the answer, on the data channels' m-line.
TEST_F(DataChannelTest, DescriptionsAnnounceTheMessageSizeLimit) {
    const QString a = openConnection();
    const QString b = openConnection();
    const QString attribute =
        QStringLiteral("a=max-message-size:%1\r\n").arg(mediaplugin::kReceivableMessageSize);
    const QVariantMap offer = ok(method::createOffer, {{"peerConnectionId", a}});
    const QString offerSdp = offer.value("sdp").toString();
    EXPECT_EQ(offerSdp.count(attribute), 1) << offerSdp.toStdString();
    EXPECT_GT(offerSdp.indexOf(attribute), offerSdp.indexOf("m=application"));
    ok(method::setLocalDescription, {{"peerConnectionId", a}, {"description", offer}});
    ok(method::setRemoteDescription, {{"peerConnectionId", b}, {"description", offer}});
    const QString answerSdp =
        ok(method::createAnswer, {{"peerConnectionId", b}}).value("sdp").toString();
    EXPECT_EQ(answerSdp.count(attribute), 1) << answerSdp.toStdString();
    EXPECT_GT(answerSdp.indexOf(attribute), answerSdp.indexOf("m=application"));
}

// Every message up to the limit arrives whole and as it was sent, text and binary alike; a
// longer one is refused where it is sent, with the reason, and the channel goes on.
TEST_F(DataChannelTest, MessagesUpToTheLimitArriveWholeAndLongerOnesAreRefused) {
    QString a;
    QString b;
    QString received;
    openPair(&a, &b, &received);
    const QString own = channels_.value(a);
    const int limit = int(mediaplugin::kReceivableMessageSize);
    auto payload = [](int size, bool binary) -> QVariantMap {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            bytes[i] = binary ? char(i * 7) : char('a' + i % 26);
        }
        return binary ? QVariantMap{{"binary", bytes}} : QVariantMap{{"text", QString(bytes)}};
    };
    for (const bool binary : {false, true}) {
        for (const int size : {1, 1200, 65535, limit}) {
            const size_t before = messagesOn(b, received).size();
            QVariantMap arguments = payload(size, binary);
            arguments.insert({{"peerConnectionId", a}, {"dataChannelId", own}});
            ok(method::dataChannelSend, arguments);
            ASSERT_TRUE(tmtest::waitUntil([&] { return messagesOn(b, received).size() > before; },
                                          kConnectMs))
                << size;
            QTest::qWait(100);  // a message in pieces would show as more than one
            const std::vector<QVariantMap> messages = messagesOn(b, received);
            ASSERT_EQ(messages.size(), before + 1) << size << (binary ? " binary" : " text");
            const QString key = binary ? "binary" : "text";
            EXPECT_EQ(messages.back().value(key), payload(size, binary).value(key))
                << size << (binary ? " binary" : " text");
        }
        // Back to back, as a burst of file chunks would come.
        const size_t beforeBurst = messagesOn(b, received).size();
        for (int i = 0; i < 4; ++i) {
            QVariantMap arguments = payload(limit, binary);
            arguments.insert({{"peerConnectionId", a}, {"dataChannelId", own}});
            sendAsync(arguments);
        }
        ASSERT_TRUE(tmtest::waitUntil(
            [&] { return messagesOn(b, received).size() >= beforeBurst + 4; }, kConnectMs));
        QTest::qWait(100);
        ASSERT_EQ(messagesOn(b, received).size(), beforeBurst + 4);
        for (size_t i = beforeBurst; i < beforeBurst + 4; ++i) {
            const QString key = binary ? "binary" : "text";
            EXPECT_EQ(messagesOn(b, received)[i].value(key), payload(limit, binary).value(key));
        }
        for (const int size : {limit + 1, 262144}) {
            const size_t before = messagesOn(b, received).size();
            QVariantMap arguments = payload(size, binary);
            arguments.insert({{"peerConnectionId", a}, {"dataChannelId", own}});
            const telmora::MethodResult refused = call(method::dataChannelSend, arguments);
            ASSERT_FALSE(refused.ok()) << size;
            EXPECT_TRUE(refused.error().message.contains(QString::number(limit)))
                << refused.error().message.toStdString();
            // The channel goes on: the next message is the next to arrive.
            ok(method::dataChannelSend,
               {{"peerConnectionId", a}, {"dataChannelId", own}, {"text", "after"}});
            ASSERT_TRUE(tmtest::waitUntil([&] { return messagesOn(b, received).size() > before; },
                                          kConnectMs));
            EXPECT_EQ(messagesOn(b, received)[before].value("text").toString(), "after");
        }
    }
}

// A peer that takes less than this side is never sent more than it announced.
TEST_F(DataChannelTest, ThePeersSmallerLimitHoldsForWhatIsSentToIt) {
    const QString a = openConnection();
    const QString b = openConnection();
    negotiate(a, b, [](QString sdp) {
        return sdp.replace(
            QStringLiteral("a=max-message-size:%1").arg(mediaplugin::kReceivableMessageSize),
            "a=max-message-size:1000");
    });
    ASSERT_TRUE(tmtest::waitUntil([&] { return channelOpen(a, channels_.value(a)); }, kConnectMs));
    const QString own = channels_.value(a);
    const telmora::MethodResult refused =
        call(method::dataChannelSend,
             {{"peerConnectionId", a}, {"dataChannelId", own}, {"text", QString(1001, 'x')}});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().message.contains("1000")) << refused.error().message.toStdString();
    ok(method::dataChannelSend,
       {{"peerConnectionId", a}, {"dataChannelId", own}, {"text", QString(1000, 'x')}});
    QString received;
    ASSERT_TRUE(tmtest::waitUntil(
        [&] {
            received = remoteChannel(b, "pc1-dc");
            return !received.isEmpty() && messagesOn(b, received).size() == 1;
        },
        kConnectMs));
    EXPECT_EQ(messagesOn(b, received)[0].value("text").toString(), QString(1000, 'x'));
    // a announced the full limit: b may send it more.
    ok(method::dataChannelSend,
       {{"peerConnectionId", b}, {"dataChannelId", received}, {"text", QString(5000, 'y')}});
    ASSERT_TRUE(tmtest::waitUntil([&] { return messagesOn(a, own).size() == 1; }, kConnectMs));
    EXPECT_EQ(messagesOn(a, own)[0].value("text").toString(), QString(5000, 'y'));
}

}  // namespace
