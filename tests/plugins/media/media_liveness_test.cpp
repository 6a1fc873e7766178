// A peer that goes silent on the transport is noticed by the connection itself, without help from
// signalling; a live peer that has nothing to say is not taken for a silent one.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <QElapsedTimer>
#include <QHash>
#include <mutex>
#include <vector>

#include "plugins/media/media_channel.h"
#include "plugins/media/peer_liveness.h"
#include "tests/plugins/media/media_channel_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

namespace method = app::media::method;
namespace event = app::media::event;

using mediatest::kConnectMs;

// The real limit and a margin for the checks' period and a loaded machine.
constexpr int kLossBoundMs = int(mediaplugin::kPeerSilenceLimit.count()) + 5000;

// Finds the pipeline of a connection (named by the connection's ID) as webrtcbin fills it, and
// silences it: every packet it would send on its ICE transport is dropped, while the process, the
// ICE agent (which still answers connectivity checks) and signalling go on. To the peer the
// connection froze.
class TransportSilencer {
public:
    TransportSilencer() {
        // The hook needs GStreamer's types before the service's first call starts it.
        mediaplugin::MediaService::startGStreamer();
        signal_ = g_signal_lookup("deep-element-added", GST_TYPE_BIN);
        hook_ = g_signal_add_emission_hook(signal_, 0, &TransportSilencer::onElementAdded, this,
                                           nullptr);
    }
    ~TransportSilencer() {
        g_signal_remove_emission_hook(signal_, hook_);
        for (GstElement* pipeline : std::as_const(pipelines_)) {
            gst_object_unref(pipeline);
        }
    }

    // How many nicesink elements were silenced. webrtcbin may still be adding elements when this
    // runs, so the walk starts again when the bin changes under it, and an empty walk is retried.
    int silence(const QString& connectionId) {
        GstElement* pipeline = nullptr;
        {
            std::lock_guard lock(mutex_);
            pipeline = pipelines_.value(connectionId);
        }
        if (!pipeline) {
            return 0;
        }
        std::vector<GstPad*> pads;
        tmtest::waitUntil([&] { return !(pads = nicesinkPads(pipeline)).empty(); }, 2000);
        for (GstPad* pad : pads) {
            gst_pad_add_probe(
                pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                [](GstPad*, GstPadProbeInfo*, void*) { return GST_PAD_PROBE_DROP; }, nullptr,
                nullptr);
            gst_object_unref(pad);
        }
        return int(pads.size());
    }

private:
    static gboolean onElementAdded(GSignalInvocationHint*, guint, const GValue* params,
                                   void* data) {
        auto* self = static_cast<TransportSilencer*>(data);
        auto* bin = static_cast<GObject*>(g_value_get_object(&params[0]));
        if (GST_IS_PIPELINE(bin)) {
            const QString name = QString::fromUtf8(GST_OBJECT_NAME(bin));
            std::lock_guard lock(self->mutex_);
            if (!self->pipelines_.contains(name)) {
                self->pipelines_.insert(name, GST_ELEMENT(gst_object_ref(bin)));
            }
        }
        return TRUE;  // stay hooked
    }

    // The sink pads of every nicesink in the pipeline, from one complete walk (caller unrefs).
    static std::vector<GstPad*> nicesinkPads(GstElement* pipeline) {
        std::vector<GstPad*> pads;
        GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
        GValue item = G_VALUE_INIT;
        bool walking = true;
        while (walking) {
            switch (gst_iterator_next(elements, &item)) {
            case GST_ITERATOR_OK: {
                auto* element = GST_ELEMENT(g_value_get_object(&item));
                GstElementFactory* made = gst_element_get_factory(element);
                if (made && g_strcmp0(GST_OBJECT_NAME(made), "nicesink") == 0) {
                    if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
                        pads.push_back(pad);
                    }
                }
                g_value_reset(&item);
                break;
            }
            case GST_ITERATOR_RESYNC:
                for (GstPad* pad : pads) {
                    gst_object_unref(pad);
                }
                pads.clear();
                gst_iterator_resync(elements);
                break;
            default:
                walking = false;
            }
        }
        g_value_unset(&item);
        gst_iterator_free(elements);
        return pads;
    }

    guint signal_ = 0;
    gulong hook_ = 0;
    std::mutex mutex_;
    QHash<QString, GstElement*> pipelines_;
};

class MediaLivenessTest : public mediatest::MediaChannelFixture {
protected:
    bool lost(const QString& id) const {
        return reached(id, "disconnected") || reached(id, "failed") || reached(id, "closed");
    }

    // Both control channels open: the connection has carried data both ways.
    void waitForChannels(const QString& a, const QString& b) {
        ASSERT_TRUE(tmtest::waitUntil(
            [&] {
                return channelOpen(a, channels_.value(a)) && channelOpen(b, channels_.value(b));
            },
            kConnectMs));
    }

    TransportSilencer silencer_;
};

struct SilenceCase {
    const char* name;
    bool firstSilent;
    bool secondSilent;
};

TEST_F(MediaLivenessTest, APeerThatFallsSilentIsLostWithinTheLimit) {
    const SilenceCase cases[] = {
        {"one side frozen", true, false},
        {"the path dead both ways", true, true},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString a;
        QString b;
        connectPair(&a, &b);
        waitForChannels(a, b);
        for (const auto& [id, silent] :
             {std::pair{a, c.firstSilent}, std::pair{b, c.secondSilent}}) {
            if (silent) {
                ASSERT_EQ(silencer_.silence(id), 1);  // everything is bundled on one transport
            }
        }
        // Each side that hears nothing more reports the loss; webrtcbin alone would not.
        if (c.firstSilent) {
            EXPECT_TRUE(tmtest::waitUntil([&] { return lost(b); }, kLossBoundMs));
            EXPECT_TRUE(reached(b, "disconnected"));
        }
        if (c.secondSilent) {
            EXPECT_TRUE(tmtest::waitUntil([&] { return lost(a); }, kLossBoundMs));
        } else {
            // A side that still hears its peer stays connected.
            EXPECT_FALSE(lost(a));
        }
    }
}

TEST_F(MediaLivenessTest, AnIdlePeerWithOnlyTheDataChannelStaysConnected) {
    QString a;
    QString b;
    connectPair(&a, &b);
    waitForChannels(a, b);
    // Well beyond the limit, with nothing sent by the app.
    const int idleMs = 2 * int(mediaplugin::kPeerSilenceLimit.count()) + 5000;
    EXPECT_FALSE(tmtest::waitUntil([&] { return lost(a) || lost(b); }, idleMs));
    // And the connection still carries data.
    ok(method::dataChannelSend,
       {{"peerConnectionId", a}, {"dataChannelId", channels_.value(a)}, {"text", "still here"}});
    const QString received = remoteChannel(b, "pc1-dc");
    EXPECT_TRUE(tmtest::waitUntil(
        [&] {
            for (const auto& e : eventsOf(b, event::dataChannelMessage)) {
                if (e.payload.value("dataChannelId") == received &&
                    e.payload.value("text") == "still here") {
                    return true;
                }
            }
            return false;
        },
        kConnectMs));
}

}  // namespace
