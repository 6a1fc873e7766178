// The app's side of the media plug-in, against the plug-in's stand-in on a real messenger: peer
// connections are made through the channel, the plug-in's events reach the connection and data
// channel they name, and calls reach the plug-in with the right IDs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QVariantList>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/session/media/MediaClient.h"
#include "plugins/media/media_channel.h"
#include "telmora/messenger.h"
#include "tests/support/fake_media_plugin.h"
#include "tests/support/qt_wait.h"

namespace {

using app::DataChannel;
using app::DataChannelState;
using app::Json;
using app::MediaReply;
using app::PeerConnection;
using app::PeerConnectionState;
using tmtest::await;
using tmtest::FakeMediaPlugin;
using tmtest::waitUntil;
namespace event = app::media::event;

// Follows events from the fake plug-in to the callbacks they should reach, and calls on
// connections and channels to what the fake recorded. The log structs collect callback arguments,
// and their totals show that nothing else arrived. Delivery is asynchronous, so an expected event
// is waited for directly, while a test that something did not happen first calls deliverPending().
// That helper sends an event on the fence channel named here and waits for it to come round. Logs
// have to be attached before the events they should see are raised.
const QString kFenceChannel = QStringLiteral("test/fence");

// What one connection's callbacks saw.
struct ConnectionLog {
    std::vector<Json> candidates;
    std::vector<PeerConnectionState> states;
    std::vector<app::RemoteTrack> tracks;
    std::vector<std::shared_ptr<DataChannel>> dataChannels;
    int renegotiations = 0;

    // Adds up the five kinds of callback, so one number can show that nothing fired, or that
    // nothing fired beyond what a test already knows about.
    int total() const {
        return int(candidates.size() + states.size() + tracks.size() + dataChannels.size()) +
               renegotiations;
    }

    // The callbacks capture this log by pointer, so it must keep its address and stay alive while
    // events can still reach the connection. Channels are stored as shared pointers, so the log
    // also keeps each announced channel alive.
    void attach(PeerConnection& connection) {
        connection.onIceCandidate = [this](const Json& c) { candidates.push_back(c); };
        connection.onConnectionState = [this](PeerConnectionState s) { states.push_back(s); };
        connection.onTrack = [this](const app::RemoteTrack& t) { tracks.push_back(t); };
        connection.onDataChannel = [this](std::shared_ptr<DataChannel> channel) {
            dataChannels.push_back(std::move(channel));
        };
        connection.onRenegotiationNeeded = [this] { ++renegotiations; };
    }
};

// What one data channel's callbacks saw.
struct ChannelLog {
    std::vector<DataChannelState> states;
    std::vector<QString> texts;
    std::vector<QByteArray> binaries;

    // Three kinds of callback count here: one state, one text and one binary message give 3.
    int total() const { return int(states.size() + texts.size() + binaries.size()); }

    // As with the connection's log, the callbacks point at this object, so it must not be moved or
    // destroyed while the channel can still receive events. Changes delivered before this call are
    // not recorded.
    void attach(DataChannel& channel) {
        channel.onStateChange = [this](DataChannelState s) { states.push_back(s); };
        channel.onText = [this](const QString& text) { texts.push_back(text); };
        channel.onBinary = [this](const QByteArray& bytes) { binaries.push_back(bytes); };
    }
};

// A connection with a channel the peer opened ("remote-1", "chat") and one this side opened
// ("control"), each with a log of its callbacks.
struct ChannelScene {
    std::shared_ptr<PeerConnection> connection;
    // The attached callbacks point into the logs held here, so a scene is filled in place through
    // a reference and must not be copied or moved afterwards.
    ConnectionLog log;
    std::shared_ptr<DataChannel> remote;
    std::shared_ptr<DataChannel> local;
    ChannelLog remoteLog;
    ChannelLog localLog;
};

// The helpers that return a pointer record a failure with EXPECT and may still return null, so a
// test has to assert on the pointer before using it.
class MediaClientTest : public testing::Test {
protected:
    // ASSERT leaves only this function, not the test that called it. Callers therefore check
    // HasFatalFailure() or the scene's pointers before going on. The scene is an out parameter
    // because ASSERT needs a function that returns void.
    void openChannels(ChannelScene& scene) {
        scene.connection = connect();
        ASSERT_TRUE(scene.connection);
        // Has to come before the remote channel is announced, because remoteChannel() takes the
        // new channel out of this log.
        scene.log.attach(*scene.connection);
        scene.remote = remoteChannel(scene.connection->id(), scene.log, QStringLiteral("remote-1"),
                                     QStringLiteral("chat"));
        scene.local = openChannel(*scene.connection, QStringLiteral("control"));
        ASSERT_TRUE(scene.remote && scene.local);
        scene.remoteLog.attach(*scene.remote);
        scene.localLog.attach(*scene.local);
    }

    // Waits for the asynchronous creation to finish and unwraps the result. The plug-in's reason
    // goes into the failure message, because the returned pointer alone would not carry it.
    std::shared_ptr<PeerConnection> connect(const Json& configuration = Json::object(),
                                            const Json& constraints = Json::object()) {
        app::PeerConnectionResult result =
            await(client.createPeerConnection(configuration, constraints));
        EXPECT_TRUE(result.connection) << result.error.toStdString();
        return result.connection;
    }

    // A refusal shows as a null channel, with its reason written through the error pointer.
    std::shared_ptr<DataChannel> openChannel(PeerConnection& connection, const QString& label) {
        QString error;
        auto channel = await(connection.createDataChannel(label, Json::object(), &error));
        EXPECT_TRUE(channel) << error.toStdString();
        return channel;
    }

    // Raises the plug-in's "dataChannel" event and returns the channel the app made of it.
    std::shared_ptr<DataChannel> remoteChannel(const QString& peerConnectionId, ConnectionLog& log,
                                               const QString& channelId, const QString& label) {
        // The count is compared with its value before the event, not with zero, so the helper also
        // works when channels exist already: with one in the log, it waits for a second and
        // returns that one.
        const std::size_t before = log.dataChannels.size();
        plugin.emitEvent(
            peerConnectionId, event::dataChannel,
            {{QStringLiteral("dataChannelId"), channelId}, {QStringLiteral("label"), label}});
        EXPECT_TRUE(waitUntil([&] { return log.dataChannels.size() > before; }));
        // A wait that ran out has only recorded a failure, so the size is checked again: back() on
        // an empty vector is undefined, and on a filled one it would return an older channel.
        return log.dataChannels.size() > before ? log.dataChannels.back() : nullptr;
    }

    // Takes the payload by value so that the channel ID can be added to it. The connection ID is a
    // separate argument, which lets a test pair a channel ID with a connection that does not own
    // it.
    void emitChannelEvent(const QString& peerConnectionId, const QString& eventName,
                          const QString& channelId, QVariantMap payload) {
        payload.insert(QStringLiteral("dataChannelId"), channelId);
        plugin.emitEvent(peerConnectionId, eventName, payload);
    }

    // Events are delivered in the order they were sent: once an event sent now has arrived, every
    // event sent before it has been handled.
    void deliverPending() {
        // Set by the handler below when the fence event comes through.
        bool arrived = false;
        const QMetaObject::Connection watch =
            QObject::connect(&messenger, &telmora::Messenger::eventReceived,
                             [&](const QString& channel, const QString&, const QVariant&) {
                                 // The handler sees events of other channels too, so the flag is
                                 // combined with its old value: an event after the fence cannot
                                 // turn it back to false.
                                 arrived = arrived || channel == kFenceChannel;
                             });
        messenger.sendEvent(kFenceChannel, QStringLiteral("fence"));
        EXPECT_TRUE(waitUntil([&] { return arrived; }));
        // The handler refers to a local variable, so it must be disconnected before this function
        // returns; a later event would otherwise write to a variable that no longer exists.
        QObject::disconnect(watch);
    }

    // The plug-in and the client are both built on the messenger, so it has to be declared first.
    // Members are destroyed in reverse order, which keeps it alive until both are gone.
    telmora::Messenger messenger;
    FakeMediaPlugin plugin{messenger};
    app::MediaClient client{&messenger};
};

// ---------------------------------------------------------------------------------------------
// Creating peer connections

TEST_F(MediaClientTest, CreatePeerConnectionPassesConfigurationAndConstraints) {
    // Keys in sorted order: the channel carries objects as QVariantMap.
    const Json configuration{
        {"iceServers", Json::array({Json{{"credential", "secret"},
                                         {"urls", Json::array({"turn:turn.example:3478"})},
                                         {"username", "1700000000:111"}}})},
        {"sdpSemantics", "unified-plan"}};
    const Json constraints{{"mandatory", Json::object()},
                           {"optional", Json::array({Json{{"DtlsSrtpKeyAgreement", true}}})}};

    const app::PeerConnectionResult result =
        await(client.createPeerConnection(configuration, constraints));

    ASSERT_TRUE(result.connection) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    const tmtest::FakePeer* peer = plugin.lastPeer();
    // The checks below read through this pointer, so a missing peer has to end the test here.
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(result.connection->id(), peer->id);
    EXPECT_EQ(peer->configuration, configuration);
    EXPECT_EQ(peer->constraints, constraints);

    // Every connection is its own.
    const auto second = connect();
    ASSERT_TRUE(second);
    EXPECT_NE(second->id(), result.connection->id());
    // The list comparison covers number and order: the plug-in holds these two peers and no more,
    // in the order they were created.
    EXPECT_EQ(plugin.peerIds(), (QStringList{result.connection->id(), second->id()}));
}

TEST_F(MediaClientTest, PlugInFailureYieldsNoConnectionWithTheReason) {
    // Makes the fake refuse the creation, so the reason has to travel back through the channel to
    // show up in the result.
    plugin.failNext(app::media::method::createPeerConnection, QStringLiteral("no ICE servers"));

    const app::PeerConnectionResult result =
        await(client.createPeerConnection(Json::object(), Json::object()));

    EXPECT_FALSE(result.connection);
    // Only the reason is looked for here; the full form of an error text is pinned in
    // ReplyCarriesTheAnswerOrTheError.
    EXPECT_TRUE(result.error.contains(QStringLiteral("no ICE servers")))
        << result.error.toStdString();
    // A refused creation leaves no half-made peer behind on the plug-in's side.
    EXPECT_TRUE(plugin.peerIds().isEmpty());
}

TEST(MediaClientWithoutPlugInTest, YieldsNoConnectionAndNotImplemented) {
    // No plug-in is registered on this messenger, so the call finds nobody to answer it. The
    // result must still arrive, with an error in place of a connection.
    telmora::Messenger bare;
    app::MediaClient onBare(&bare);
    const app::PeerConnectionResult result =
        await(onBare.createPeerConnection(Json::object(), Json::object()));
    EXPECT_FALSE(result.connection);
    EXPECT_TRUE(result.error.contains(QStringLiteral("not implemented")))
        << result.error.toStdString();

    // A null messenger has to end in the same result as one without a plug-in, so callers can
    // handle both cases alike.
    app::MediaClient withoutMessenger(nullptr);
    const app::PeerConnectionResult alone =
        await(withoutMessenger.createPeerConnection(Json::object(), Json::object()));
    EXPECT_FALSE(alone.connection);
    EXPECT_TRUE(alone.error.contains(QStringLiteral("not implemented")))
        << alone.error.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Routing of the plug-in's events

TEST_F(MediaClientTest, EventsReachOnlyTheConnectionTheyName) {
    const auto first = connect();
    const auto second = connect();
    ASSERT_TRUE(first && second);
    ConnectionLog firstLog;
    ConnectionLog secondLog;
    firstLog.attach(*first);
    secondLog.attach(*second);

    plugin.emitCandidate(second->id(), QStringLiteral("candidate:2 1 udp 2122260223 10.0.0.2"));
    deliverPending();

    // Meaningful only after the fence: without it, zero could just mean that the event had not
    // been delivered yet.
    EXPECT_EQ(firstLog.total(), 0);
    ASSERT_EQ(secondLog.candidates.size(), 1u);
    EXPECT_EQ(secondLog.candidates[0], (Json{{"candidate", "candidate:2 1 udp 2122260223 10.0.0.2"},
                                             {"sdpMLineIndex", 0},
                                             {"sdpMid", "0"}}));

    plugin.emitState(first->id(), QStringLiteral("connected"));
    plugin.emitEvent(first->id(), event::renegotiationNeeded);
    // An event naming no known connection goes nowhere.
    plugin.emitState(QStringLiteral("pc-unknown"), QStringLiteral("failed"));
    deliverPending();

    EXPECT_EQ(firstLog.states, std::vector<PeerConnectionState>{PeerConnectionState::Connected});
    EXPECT_EQ(firstLog.renegotiations, 1);
    // Still the one candidate from the first round. Neither the two events for the first
    // connection nor the one with the unknown ID added to it.
    EXPECT_EQ(secondLog.total(), 1);
}

TEST_F(MediaClientTest, EventsOnOtherChannelsAreIgnored) {
    const auto connection = connect();
    ASSERT_TRUE(connection);
    ConnectionLog log;
    log.attach(*connection);

    // The payload names an existing connection and a valid state, so the channel name is the only
    // reason to drop this event.
    messenger.sendEvent(QStringLiteral("telmora/other"), event::connectionState,
                        QVariantMap{{QStringLiteral("peerConnectionId"), connection->id()},
                                    {QStringLiteral("state"), QStringLiteral("connected")}});
    deliverPending();

    EXPECT_EQ(log.total(), 0);
}

struct StateEventCase {
    const char* text;
    // Empty means that the text must not reach the callback at all, rather than arrive as some
    // default state.
    std::optional<PeerConnectionState> state;
};

// GoogleTest finds this function through the argument's namespace and uses it to show the
// parameter. Without it, a failing case would be listed as the raw bytes of the struct.
void PrintTo(const StateEventCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

// Combines the fixture with GoogleTest's parameter interface, so each text runs as a separate test
// with its own messenger, plug-in and client.
class ConnectionStateEventTest : public MediaClientTest,
                                 public testing::WithParamInterface<StateEventCase> {};

TEST_P(ConnectionStateEventTest, TextMapsToStateOrIsIgnored) {
    const StateEventCase& c = GetParam();
    const auto connection = connect();
    ASSERT_TRUE(connection);
    ConnectionLog log;
    log.attach(*connection);

    plugin.emitState(connection->id(), QString::fromLatin1(c.text));
    deliverPending();

    // Both branches rely on the fence above: it rules out a second state in the first and a late
    // one in the second.
    if (c.state) {
        EXPECT_EQ(log.states, std::vector<PeerConnectionState>{*c.state}) << c.text;
    } else {
        EXPECT_TRUE(log.states.empty()) << c.text;
    }
}

// The first six texts each have a state. Of the other three, "checking" is a state of ICE
// connections in WebRTC and not one of these, "Connected" shows that case matters, and the empty
// text must not match either.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectionStateEventTest,
    testing::Values(StateEventCase{"new", PeerConnectionState::New},
                    StateEventCase{"connecting", PeerConnectionState::Connecting},
                    StateEventCase{"connected", PeerConnectionState::Connected},
                    StateEventCase{"disconnected", PeerConnectionState::Disconnected},
                    StateEventCase{"failed", PeerConnectionState::Failed},
                    StateEventCase{"closed", PeerConnectionState::Closed},
                    StateEventCase{"checking", std::nullopt},
                    StateEventCase{"Connected", std::nullopt}, StateEventCase{"", std::nullopt}));

TEST_F(MediaClientTest, TrackEventCarriesItsFields) {
    const auto connection = connect();
    ASSERT_TRUE(connection);
    ConnectionLog log;
    log.attach(*connection);

    plugin.emitEvent(connection->id(), event::track,
                     {{QStringLiteral("trackId"), QStringLiteral("track-7")},
                      {QStringLiteral("kind"), QStringLiteral("video")},
                      {QStringLiteral("streamIds"),
                       QVariantList{QStringLiteral("stream-a"), QStringLiteral("stream-b")}}});
    // The event is expected, so it can be waited for directly without a fence.
    ASSERT_TRUE(waitUntil([&] { return !log.tracks.empty(); }));

    ASSERT_EQ(log.tracks.size(), 1u);
    EXPECT_EQ(log.tracks[0].trackId, QStringLiteral("track-7"));
    EXPECT_EQ(log.tracks[0].kind, QStringLiteral("video"));
    // The list comparison also requires the stream IDs to keep the order in which the event gave
    // them.
    EXPECT_EQ(log.tracks[0].streamIds,
              (QStringList{QStringLiteral("stream-a"), QStringLiteral("stream-b")}));
}

TEST_F(MediaClientTest, DataChannelEventMakesTheChannelOnce) {
    const auto connection = connect();
    ASSERT_TRUE(connection);
    ConnectionLog log;
    log.attach(*connection);

    const auto channel =
        remoteChannel(connection->id(), log, QStringLiteral("remote-1"), QStringLiteral("chat"));
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->id(), QStringLiteral("remote-1"));
    EXPECT_EQ(channel->label(), QStringLiteral("chat"));
    // A newly announced channel starts as Connecting and stays there until a state event for it
    // arrives.
    EXPECT_EQ(channel->state(), DataChannelState::Connecting);

    // The same channel announced again (even under another label) is not a new channel.
    plugin.emitEvent(connection->id(), event::dataChannel,
                     {{QStringLiteral("dataChannelId"), QStringLiteral("remote-1")},
                      {QStringLiteral("label"), QStringLiteral("other")}});
    // A channel without an ID is no channel.
    plugin.emitEvent(connection->id(), event::dataChannel,
                     {{QStringLiteral("label"), QStringLiteral("nameless")}});
    deliverPending();
    EXPECT_EQ(log.dataChannels.size(), 1u);
    EXPECT_EQ(channel->label(), QStringLiteral("chat"));

    // Another ID is another channel.
    const auto second =
        remoteChannel(connection->id(), log, QStringLiteral("remote-2"), QStringLiteral("files"));
    ASSERT_TRUE(second);
    // Compares the pointers, so the two IDs must have led to two separate objects.
    EXPECT_NE(second, channel);
    EXPECT_EQ(log.dataChannels.size(), 2u);
}

TEST_F(MediaClientTest, ChannelEventsReachTheChannelTheyName) {
    ChannelScene scene;
    openChannels(scene);
    // Ends the test if openChannels() gave up early, since the references below would otherwise
    // lead to null pointers.
    ASSERT_FALSE(HasFatalFailure());
    const auto& connection = scene.connection;
    const auto& remote = scene.remote;
    const auto& local = scene.local;
    ConnectionLog& log = scene.log;
    ChannelLog& remoteLog = scene.remoteLog;
    ChannelLog& localLog = scene.localLog;

    // The length is given because the first byte is zero: read as a C string, this data would end
    // at once and the array would be empty.
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    emitChannelEvent(connection->id(), event::dataChannelState, remote->id(),
                     {{QStringLiteral("state"), QStringLiteral("open")}});
    emitChannelEvent(connection->id(), event::dataChannelMessage, remote->id(),
                     {{QStringLiteral("text"), QStringLiteral("héllo")}});
    // The key in the payload decides the callback: "text" leads to onText and "binary" to
    // onBinary, under the same event name.
    emitChannelEvent(connection->id(), event::dataChannelMessage, remote->id(),
                     {{QStringLiteral("binary"), bytes}});
    deliverPending();

    EXPECT_EQ(remoteLog.states, std::vector<DataChannelState>{DataChannelState::Open});
    EXPECT_EQ(remote->state(), DataChannelState::Open);
    EXPECT_EQ(remoteLog.texts, std::vector<QString>{QStringLiteral("héllo")});
    EXPECT_EQ(remoteLog.binaries, std::vector<QByteArray>{bytes});
    EXPECT_EQ(localLog.total(), 0);

    // The channel the app opened gets its own events; an unknown state text changes nothing.
    emitChannelEvent(connection->id(), event::dataChannelState, local->id(),
                     {{QStringLiteral("state"), QStringLiteral("closing")}});
    emitChannelEvent(connection->id(), event::dataChannelState, local->id(),
                     {{QStringLiteral("state"), QStringLiteral("half-open")}});
    emitChannelEvent(connection->id(), event::dataChannelMessage, local->id(),
                     {{QStringLiteral("text"), QStringLiteral("ack")}});
    // A channel ID this connection does not have goes nowhere.
    emitChannelEvent(connection->id(), event::dataChannelMessage, QStringLiteral("remote-9"),
                     {{QStringLiteral("text"), QStringLiteral("lost")}});
    deliverPending();

    // Closing alone in the list shows that "half-open" was not reported, and the state below shows
    // that it was not stored either.
    EXPECT_EQ(localLog.states, std::vector<DataChannelState>{DataChannelState::Closing});
    EXPECT_EQ(local->state(), DataChannelState::Closing);
    EXPECT_EQ(localLog.texts, std::vector<QString>{QStringLiteral("ack")});
    // Still one state, one text and one binary message from the first round, so the message for
    // the unknown ID did not end up at this channel.
    EXPECT_EQ(remoteLog.total(), 3);
}

TEST_F(MediaClientTest, ChannelEventsOfAnotherConnectionDoNotCross) {
    const auto first = connect();
    const auto second = connect();
    ASSERT_TRUE(first && second);
    ConnectionLog firstLog;
    firstLog.attach(*first);
    const auto channel =
        remoteChannel(first->id(), firstLog, QStringLiteral("dc-1"), QStringLiteral("chat"));
    ASSERT_TRUE(channel);
    ChannelLog channelLog;
    channelLog.attach(*channel);

    // The same channel ID under the other connection is not this channel.
    emitChannelEvent(second->id(), event::dataChannelMessage, QStringLiteral("dc-1"),
                     {{QStringLiteral("text"), QStringLiteral("wrong peer")}});
    deliverPending();

    // Channel IDs count only within their connection, so a lookup has to use both IDs. The second
    // connection has no "dc-1" and must not borrow the first one's.
    EXPECT_EQ(channelLog.total(), 0);
}

TEST_F(MediaClientTest, EventsOfAConnectionLetGoReachNobody) {
    auto released = connect();
    const auto kept = connect();
    ASSERT_TRUE(released && kept);
    // Copied now because the connection cannot be asked for its ID once it has been released.
    const QString releasedId = released->id();
    int calls = 0;
    released->onIceCandidate = [&calls](const Json&) { ++calls; };
    released->onConnectionState = [&calls](PeerConnectionState) { ++calls; };
    released->onDataChannel = [&calls](std::shared_ptr<DataChannel>) { ++calls; };
    ConnectionLog keptLog;
    keptLog.attach(*kept);

    // The test gives up its pointer while the plug-in's side can still raise events under this ID.
    // If something else kept the connection alive, its callbacks would run and calls would rise
    // above 0.
    released.reset();
    plugin.emitCandidate(releasedId, QStringLiteral("candidate:1"));
    plugin.emitState(releasedId, QStringLiteral("closed"));
    plugin.emitEvent(releasedId, event::dataChannel,
                     {{QStringLiteral("dataChannelId"), QStringLiteral("dc-1")}});
    // An event for the connection still held shows that releasing its neighbour did not stop
    // delivery as a whole.
    plugin.emitState(kept->id(), QStringLiteral("connected"));
    deliverPending();

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(keptLog.states, std::vector<PeerConnectionState>{PeerConnectionState::Connected});
}

TEST_F(MediaClientTest, CallbackMayLetItsConnectionGo) {
    std::shared_ptr<PeerConnection> connection = connect();
    ASSERT_TRUE(connection);
    const QString id = connection->id();
    int states = 0;
    // The reset drops the test's own pointer while this callback is running, so the code
    // delivering the event has to hold the connection until the callback returns. The counter is
    // raised first, before the reset can affect the callback itself.
    connection->onConnectionState = [&](PeerConnectionState) {
        ++states;
        connection.reset();
    };

    plugin.emitState(id, QStringLiteral("failed"));
    ASSERT_TRUE(waitUntil([&] { return !connection; }));
    plugin.emitState(id, QStringLiteral("closed"));
    deliverPending();

    // "failed" was counted and released the connection; "closed" was raised after that and must
    // not be counted.
    EXPECT_EQ(states, 1);
}

TEST_F(MediaClientTest, SilenceStopsEveryCallback) {
    ChannelScene scene;
    openChannels(scene);
    ASSERT_FALSE(HasFatalFailure());
    const auto& connection = scene.connection;
    const auto& remote = scene.remote;
    const auto& local = scene.local;
    ConnectionLog& log = scene.log;
    ChannelLog& remoteLog = scene.remoteLog;
    ChannelLog& localLog = scene.localLog;

    // One of every event; the second dataChannel event announces a channel not seen yet.
    auto emitEveryEvent = [&](const QString& newChannelId) {
        const QString id = connection->id();
        plugin.emitCandidate(id, QStringLiteral("candidate:1"));
        plugin.emitState(id, QStringLiteral("connected"));
        plugin.emitEvent(id, event::track,
                         {{QStringLiteral("trackId"), QStringLiteral("t")},
                          {QStringLiteral("kind"), QStringLiteral("audio")}});
        plugin.emitEvent(id, event::renegotiationNeeded);
        // Each round needs an ID not used before. A repeated one makes no new channel, so the
        // round after silence() would pass without proving anything.
        plugin.emitEvent(id, event::dataChannel,
                         {{QStringLiteral("dataChannelId"), newChannelId},
                          {QStringLiteral("label"), QStringLiteral("late")}});
        // Three events for each of the two channels, matching the three kinds of callback in
        // ChannelLog.
        for (const auto& channel : {remote, local}) {
            emitChannelEvent(id, event::dataChannelState, channel->id(),
                             {{QStringLiteral("state"), QStringLiteral("open")}});
            emitChannelEvent(id, event::dataChannelMessage, channel->id(),
                             {{QStringLiteral("text"), QStringLiteral("t")}});
            emitChannelEvent(id, event::dataChannelMessage, channel->id(),
                             {{QStringLiteral("binary"), QByteArray("b")}});
        }
        deliverPending();
    };

    // Before: every callback is reached.
    emitEveryEvent(QStringLiteral("remote-2"));
    EXPECT_EQ(log.candidates.size(), 1u);
    EXPECT_EQ(log.states.size(), 1u);
    EXPECT_EQ(log.tracks.size(), 1u);
    EXPECT_EQ(log.renegotiations, 1);
    // One is "remote-1" from openChannels(), the other is "remote-2" from this round.
    EXPECT_EQ(log.dataChannels.size(), 2u);
    EXPECT_EQ(remoteLog.total(), 3);
    EXPECT_EQ(localLog.total(), 3);

    // Called on the connection alone, yet it has to quiet both of its channels as well, whichever
    // side opened them.
    connection->silence();
    // Stands at 6 here: one candidate, one state, one track, one renegotiation and two channels.
    // The next round must leave it there.
    const int connectionCalls = log.total();
    emitEveryEvent(QStringLiteral("remote-3"));

    EXPECT_EQ(log.total(), connectionCalls);
    EXPECT_EQ(remoteLog.total(), 3);
    EXPECT_EQ(localLog.total(), 3);
}

// ---------------------------------------------------------------------------------------------
// Calls on connections and channels

TEST_F(MediaClientTest, DataChannelSendsReachThePlugIn) {
    const auto connection = connect();
    ASSERT_TRUE(connection);
    QString error;
    const auto channel = await(connection->createDataChannel(
        QStringLiteral("control"), Json{{"negotiated", false}, {"ordered", true}}, &error));
    ASSERT_TRUE(channel) << error.toStdString();
    const tmtest::FakePeer* peer = plugin.peer(connection->id());
    ASSERT_NE(peer, nullptr);
    // The app's channel ID has to be the key under which the plug-in stores the channel, since
    // later sends are matched by it.
    ASSERT_TRUE(peer->channels.contains(channel->id()));
    EXPECT_EQ(peer->channels.value(channel->id()), QStringLiteral("control"));
    EXPECT_EQ(peer->channelOptions.value(channel->id()),
              (Json{{"negotiated", false}, {"ordered", true}}));
    EXPECT_EQ(channel->label(), QStringLiteral("control"));

    // The explicit length keeps the leading zero byte and what follows it, so a binary send that
    // stopped at a zero would be noticed.
    const QByteArray bytes("\x00\x10\xff", 3);
    const MediaReply textReply = await(channel->sendText(QStringLiteral("ping ✓")));
    const MediaReply binaryReply = await(channel->sendBinary(bytes));
    EXPECT_TRUE(textReply.ok) << textReply.error.toStdString();
    EXPECT_TRUE(binaryReply.ok) << binaryReply.error.toStdString();

    ASSERT_EQ(peer->sent.size(), 2u);
    const QVariantMap& text = peer->sent[0];
    EXPECT_EQ(text.value(QStringLiteral("text")).toString(), QStringLiteral("ping ✓"));
    // A message carries either "text" or "binary", so the receiving side can tell the kinds apart
    // by the key alone.
    EXPECT_FALSE(text.contains(QStringLiteral("binary")));
    EXPECT_EQ(text.value(QStringLiteral("dataChannelId")).toString(), channel->id());
    EXPECT_EQ(text.value(QStringLiteral("peerConnectionId")).toString(), connection->id());
    const QVariantMap& binary = peer->sent[1];
    EXPECT_EQ(binary.value(QStringLiteral("binary")).toByteArray(), bytes);
    EXPECT_FALSE(binary.contains(QStringLiteral("text")));
    EXPECT_EQ(binary.value(QStringLiteral("dataChannelId")).toString(), channel->id());
    EXPECT_EQ(binary.value(QStringLiteral("peerConnectionId")).toString(), connection->id());
}

TEST_F(MediaClientTest, SendsGoToTheChannelsOwnConnection) {
    const auto first = connect();
    const auto second = connect();
    ASSERT_TRUE(first && second);
    const auto channel = openChannel(*second, QStringLiteral("control"));
    ASSERT_TRUE(channel);

    EXPECT_TRUE(await(channel->sendText(QStringLiteral("hi"))).ok);

    // The first connection is there only as a wrong target: a send that picked the oldest peer
    // instead of the channel's own would show up here.
    EXPECT_TRUE(plugin.peer(first->id())->sent.empty());
    ASSERT_EQ(plugin.peer(second->id())->sent.size(), 1u);
}

TEST_F(MediaClientTest, RefusedDataChannelYieldsNothingWithTheReason) {
    const auto connection = connect();
    ASSERT_TRUE(connection);
    // Applies to the opening of a channel only, so the connection made above is unaffected.
    plugin.failNext(app::media::method::createDataChannel, QStringLiteral("too many channels"));

    QString error;
    const auto channel =
        await(connection->createDataChannel(QStringLiteral("control"), Json::object(), &error));

    EXPECT_FALSE(channel);
    EXPECT_TRUE(error.contains(QStringLiteral("too many channels"))) << error.toStdString();
}

// Either side's channel closes through its own connection; both then report closing and closed,
// refuse further sends, and a second close has nothing left to do.
TEST_F(MediaClientTest, ClosingAChannelReachesThePlugInAndEndsItsSends) {
    ChannelScene scene;
    openChannels(scene);
    ASSERT_TRUE(scene.connection);
    // A bystander that must still have no closed channels at the end.
    const auto other = connect();
    ASSERT_TRUE(other);
    const tmtest::FakePeer* peer = plugin.peer(scene.connection->id());
    ASSERT_NE(peer, nullptr);

    // Each channel is paired with a pointer to its log, so both sides go through the same steps
    // and the original logs are read, not copies.
    for (const auto& [channel, log] :
         {std::pair{scene.local, &scene.localLog}, std::pair{scene.remote, &scene.remoteLog}}) {
        const MediaReply closed = await(channel->close());
        ASSERT_TRUE(closed.ok) << closed.error.toStdString();
        EXPECT_TRUE(peer->closedChannels.contains(channel->id()));
        // The reply to close() does not stand for the final state, so Closed is waited for
        // separately.
        ASSERT_TRUE(waitUntil([&] { return channel->state() == DataChannelState::Closed; }));
        EXPECT_EQ(log->states, (std::vector<DataChannelState>{DataChannelState::Closing,
                                                              DataChannelState::Closed}));
        const MediaReply late = await(channel->sendText(QStringLiteral("late")));
        EXPECT_FALSE(late.ok);
        EXPECT_TRUE(late.error.contains(QStringLiteral("closed"))) << late.error.toStdString();

        const MediaReply again = await(channel->close());
        EXPECT_TRUE(again.ok) << again.error.toStdString();
        deliverPending();
        // Still Closing and Closed. The second close succeeds but must not report either of them
        // again, and the fence ensures that a late repeat would be counted.
        EXPECT_EQ(log->states.size(), 2u);
    }
    EXPECT_EQ(peer->closedChannels.size(), 2);
    // Both late texts were refused without being recorded by the plug-in as sent.
    EXPECT_TRUE(peer->sent.empty());
    EXPECT_TRUE(plugin.peer(other->id())->closedChannels.isEmpty());
}

TEST_F(MediaClientTest, ClosingAChannelThePlugInDoesNotKnowFails) {
    const auto connection = connect();
    ASSERT_TRUE(connection);
    // Built directly rather than through the connection, so the app's side holds a channel that
    // the plug-in never opened, under a connection that does exist.
    DataChannel unknown(&messenger, connection->id(), QStringLiteral("pc-9-dc-9"),
                        QStringLiteral("control"));
    const MediaReply closed = await(unknown.close());
    EXPECT_FALSE(closed.ok);
    EXPECT_TRUE(closed.error.contains(QStringLiteral("no such data channel")))
        << closed.error.toStdString();
    EXPECT_TRUE(plugin.peer(connection->id())->closedChannels.isEmpty());

    // A channel whose connection is gone cannot be closed either.
    const auto channel = openChannel(*connection, QStringLiteral("control"));
    ASSERT_TRUE(channel);
    // Disposing of the connection takes its channels with it on the plug-in's side, so the close
    // that follows has nothing to act on.
    ASSERT_TRUE(await(connection->dispose()).ok);
    EXPECT_FALSE(await(channel->close()).ok);
}

TEST_F(MediaClientTest, CloseAndDisposeReachThePlugIn) {
    const auto connection = connect();
    ASSERT_TRUE(connection);
    const auto channel = openChannel(*connection, QStringLiteral("control"));
    ASSERT_TRUE(channel);
    // Fetched before dispose() and read again after it, so the fake has to keep the record of a
    // disposed peer in place.
    const tmtest::FakePeer* peer = plugin.peer(connection->id());
    ASSERT_NE(peer, nullptr);

    const MediaReply closed = await(connection->close());
    EXPECT_TRUE(closed.ok) << closed.error.toStdString();
    EXPECT_TRUE(peer->closed);
    // Closing and disposing are two steps: a closed peer is still known to the plug-in until
    // dispose() is called.
    EXPECT_FALSE(peer->disposed);

    const MediaReply disposed = await(connection->dispose());
    EXPECT_TRUE(disposed.ok) << disposed.error.toStdString();
    EXPECT_TRUE(peer->disposed);

    // The plug-in has forgotten the connection: calls on it and on its channels fail.
    const MediaReply offer = await(connection->createOffer(Json::object()));
    EXPECT_FALSE(offer.ok);
    // The conversion to bool has to agree with ok, so callers may test the reply itself. A failed
    // reply also carries a null value.
    EXPECT_FALSE(static_cast<bool>(offer));
    EXPECT_TRUE(offer.value.is_null());
    EXPECT_TRUE(offer.error.contains(QStringLiteral("no such peer connection")))
        << offer.error.toStdString();
    const MediaReply sent = await(channel->sendText(QStringLiteral("late")));
    EXPECT_FALSE(sent.ok);
    EXPECT_TRUE(peer->sent.empty());
}

TEST_F(MediaClientTest, ReplyCarriesTheAnswerOrTheError) {
    const auto connection = connect();
    ASSERT_TRUE(connection);

    const MediaReply offer = await(connection->createOffer(Json{{"offerToReceiveVideo", true}}));
    ASSERT_TRUE(offer.ok) << offer.error.toStdString();
    EXPECT_TRUE(static_cast<bool>(offer));
    EXPECT_EQ(offer.value, (Json{{"sdp", FakeMediaPlugin::kOfferSdp}, {"type", "offer"}}));
    // The constraints have to arrive at the plug-in unchanged, not just lead to an answer.
    EXPECT_EQ(plugin.peer(connection->id())->offerConstraints,
              (Json{{"offerToReceiveVideo", true}}));

    // The error text names the error and says why.
    plugin.failNext(app::media::method::addTransceiver, QStringLiteral("no camera"));
    const MediaReply refused =
        await(connection->addTransceiver(QStringLiteral("video"), QStringLiteral("sendrecv")));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("media error: no camera"));
}

// ---------------------------------------------------------------------------------------------
// State names

TEST(PeerConnectionStateTextTest, EveryStateHasItsName) {
    // Used in both directions, from text to state and back. The table is written by hand, so a new
    // state is covered only once it is added here.
    const std::vector<std::pair<const char*, PeerConnectionState>> names{
        {"new", PeerConnectionState::New},
        {"connecting", PeerConnectionState::Connecting},
        {"connected", PeerConnectionState::Connected},
        {"disconnected", PeerConnectionState::Disconnected},
        {"failed", PeerConnectionState::Failed},
        {"closed", PeerConnectionState::Closed},
    };
    for (const auto& [name, state] : names) {
        EXPECT_EQ(app::peerConnectionStateFromText(QString::fromLatin1(name)), state) << name;
        EXPECT_EQ(app::peerConnectionStateName(state), QString::fromLatin1(name)) << name;
    }
}

TEST(PeerConnectionStateTextTest, OtherTextsAreNoState) {
    // "open" belongs to data channels, and the padded texts show that spaces are not trimmed
    // before matching.
    for (const char* text : {"", "open", "checking", "Connected", " new", "closed "}) {
        EXPECT_FALSE(app::peerConnectionStateFromText(QString::fromLatin1(text))) << text;
    }
}

TEST(DataChannelStateTextTest, MapsTheFourStatesAndNothingElse) {
    // "new" and "connected" are states of a peer connection but not of a data channel, so the two
    // parsers must not share one table.
    const std::vector<std::pair<const char*, std::optional<DataChannelState>>> cases{
        {"connecting", DataChannelState::Connecting},
        {"open", DataChannelState::Open},
        {"closing", DataChannelState::Closing},
        {"closed", DataChannelState::Closed},
        {"Open", std::nullopt},
        {"new", std::nullopt},
        {"connected", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, state] : cases) {
        // Both sides may be empty, and two empty optionals compare equal, so one check covers
        // known and unknown texts.
        EXPECT_EQ(app::dataChannelStateFromText(QString::fromLatin1(text)), state) << text;
    }
}

}  // namespace
