/*
 * Records when a packet last came in from the peer, and restarts the RTP sessions so that their
 * reports keep packets coming. The watch hooks the pipeline's signal for added elements and puts a
 * probe on the source pad of each nicesrc announced there. The probes write the time into one
 * atomic, which the UI thread reads through lastHeard and passes to peerWentSilent with its limit.
 */
#include "plugins/media/peer_liveness.h"

namespace mediaplugin {

namespace {

using Clock = std::chrono::steady_clock;

// Marks a nicesrc that already has its probe: an element can come into view twice (alone, and
// inside the bin that carries it).
constexpr const char* kWatchedKey = "telmora-inbound-watched";

// A C callback carries only a void pointer, so each registration owns a heap copy of the
// shared_ptr. The watch therefore lives until the last signal handler or probe has released its
// copy.
std::shared_ptr<InboundWatch>* newHandle(const std::shared_ptr<InboundWatch>& watch) {
    return new std::shared_ptr<InboundWatch>(watch);
}

void releaseHandle(void* data) {
    delete static_cast<std::shared_ptr<InboundWatch>*>(data);
}

bool madeBy(GstElement* element, const char* factoryName) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory && g_strcmp0(GST_OBJECT_NAME(factory), factoryName) == 0;
}

// Calls visit with every element inside bin, at any depth.
template <typename Visit>
void forEachElementIn(GstBin* bin, Visit visit) {
    GstIterator* children = gst_bin_iterate_recurse(bin);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        visit(GST_ELEMENT(g_value_get_object(&item)));
        // Drops the reference the iterator handed over, so visit must take its own to keep an
        // element.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
}

}  // namespace

// The comparison is strict: with a limit of 10000 ms, a gap of exactly 10000 ms still passes and
// 10001 ms does not.
bool peerWentSilent(Clock::time_point lastHeard, Clock::time_point now,
                    std::chrono::milliseconds limit) {
    return now - lastHeard > limit;
}

void startRtcpReports(GstElement* pipeline) {
    // The property counts nanoseconds, so 1000 ms becomes 1000000000. g_object_set is variadic and
    // converts nothing, hence the explicit 64-bit type.
    const auto interval =
        guint64(std::chrono::duration_cast<std::chrono::nanoseconds>(kRtcpReportInterval).count());
    forEachElementIn(GST_BIN(pipeline), [interval](GstElement* element) {
        if (madeBy(element, "rtpsession")) {
            g_object_set(element, "rtcp-min-interval", interval, nullptr);
            gst_element_set_state(element, GST_STATE_PAUSED);
            gst_element_set_state(element, GST_STATE_PLAYING);
        }
    });
}

std::shared_ptr<InboundWatch> InboundWatch::attach(GstElement* pipeline) {
    std::shared_ptr<InboundWatch> watch(new InboundWatch);
    // Without this first stamp lastHeard would return the clock's epoch, which reads as a very
    // long silence.
    watch->restart();
    g_signal_connect_data(
        pipeline, "deep-element-added", G_CALLBACK(&InboundWatch::onElementAdded), newHandle(watch),
        [](void* data, GClosure*) { releaseHandle(data); }, GConnectFlags(0));
    return watch;
}

void InboundWatch::restart() {
    stamp();
}

Clock::time_point InboundWatch::lastHeard() const {
    // Relaxed order is enough, as no other data is published through the stamp.
    return Clock::time_point(Clock::duration(lastHeard_.load(std::memory_order_relaxed)));
}

void InboundWatch::stamp() {
    lastHeard_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void InboundWatch::onElementAdded(GstBin*, GstBin*, GstElement* element, void* data) {
    const std::shared_ptr<InboundWatch>& watch = *static_cast<std::shared_ptr<InboundWatch>*>(data);
    auto watchSource = [&watch](GstElement* source) {
        if (!madeBy(source, "nicesrc") || g_object_get_data(G_OBJECT(source), kWatchedKey)) {
            return;
        }
        g_object_set_data(G_OBJECT(source), kWatchedKey, GINT_TO_POINTER(1));
        GstPad* pad = gst_element_get_static_pad(source, "src");
        if (!pad) {
            return;
        }
        // A buffer list does not trigger a probe set for single buffers, so both types are named.
        gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            &InboundWatch::onInbound, newHandle(watch), releaseHandle);
        gst_object_unref(pad);
    };
    watchSource(element);
    if (!GST_IS_BIN(element)) {
        return;
    }
    // A bin that arrives with its children already inside announces only itself.
    forEachElementIn(GST_BIN(element), watchSource);
}

GstPadProbeReturn InboundWatch::onInbound(GstPad*, GstPadProbeInfo*, void* data) {
    (*static_cast<std::shared_ptr<InboundWatch>*>(data))->stamp();
    // OK passes the packet on and keeps the probe installed for the next one.
    return GST_PAD_PROBE_OK;
}

}  // namespace mediaplugin
