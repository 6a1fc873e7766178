// Whether the peer of a connected peer connection is still there, judged by the connection itself.
//
// webrtcbin 1.22 with libnice 0.1.21 keeps calling a connection "connected" when the peer's
// process froze or its path died: libnice runs no consent checks, and its keepalives (every 25 s)
// neither expect an answer nor reach the application. What does reach it is every packet the ICE
// transport hands on (DTLS, and inside it SCTP for the data channels, SRTP and SRTCP for the
// media): each passes a nicesrc element inside webrtcbin, where a probe stamps the time.
//
// A live peer sends such packets as long as RTCP runs, with or without media. Measured between
// two of our connections: with only the data channel open and RTCP held back (below), the only
// packets were SCTP heartbeats about 32 s apart; with RTCP at its default pace (2.5 to 7.5 s) the
// longest gap was 7.4 s, so one lost report could pass for a dead peer; with reports about every
// second, as set below, it was under 2 s.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace mediaplugin {

// How long a connected peer may stay silent on the transport before it counts as gone.
inline constexpr std::chrono::milliseconds kPeerSilenceLimit{10000};

// A pure rule: has the peer been silent for longer than the limit?
bool peerWentSilent(std::chrono::steady_clock::time_point lastHeard,
                    std::chrono::steady_clock::time_point now, std::chrono::milliseconds limit);

// Regular RTCP reports about this often (each interval drawn between half and one and a half
// times it): several reports fit in the silence limit, so a lost one or two do not matter.
inline constexpr std::chrono::milliseconds kRtcpReportInterval{1000};

// Makes every RTP session in the pipeline send its reports from now on, at the pace above.
// rtpsession holds RTCP back until it has sent or received RTP or RTCP, so in a session that has
// only its data channel both sides would wait for each other for ever; a pause and play of the
// session element ends that wait (the peer's session starts when it hears the first report).
// Call once connected.
void startRtcpReports(GstElement* pipeline);

class InboundWatch {
public:
    // Watches every nicesrc that is or will be inside pipeline (webrtcbin makes them when a
    // description is applied). Any thread may stamp; the reader is the UI thread.
    static std::shared_ptr<InboundWatch> attach(GstElement* pipeline);

    // Counts from now, as if the peer had just been heard (called when the connection connects).
    void restart();
    std::chrono::steady_clock::time_point lastHeard() const;

private:
    InboundWatch() = default;
    static void onElementAdded(GstBin*, GstBin*, GstElement* element, void* data);
    static GstPadProbeReturn onInbound(GstPad*, GstPadProbeInfo*, void* data);
    void stamp();

    std::atomic<std::chrono::steady_clock::rep> lastHeard_{0};
};

}  // namespace mediaplugin
