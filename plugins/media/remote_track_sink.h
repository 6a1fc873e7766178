// The receiving end of a remote track: what is linked to a source pad that webrtcbin adds when a
// track's RTP arrives. Video is decoded to 32-bit RGB frames stored in a frame slot (shown by the
// RemoteVideo item); audio goes to the speakers, or nowhere when there is no sound server.
//
// Everything here runs on the streaming thread that adds the pad: the branch has to be linked
// before the pad pushes its first packet. Only immutable data and the thread-safe slot are used;
// the UI hears of the track and its frames through the callbacks, which post to the UI thread.
#pragma once

#include <gst/gst.h>

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "plugins/media/video_frame_slot.h"

namespace mediaplugin {

struct RemoteTrack {
    QString trackId;
    QString kind;  // "audio" or "video"
    int mlineIndex = -1;
    std::shared_ptr<VideoFrameSlot> frames;  // video only
};

class RemoteTrackSink {
public:
    // Called on the streaming thread when a frame waits in the slot and the UI has no notice yet.
    using FrameNotice = std::function<void(const QString& trackId)>;

    // Links a decoding branch to webrtcbin's source pad. The track ID is the connection's ID, the
    // kind and the transceiver's mid (unique within the plug-in). Nothing when the pad carries
    // neither audio nor video, or the branch cannot be built.
    static std::optional<RemoteTrack> link(GstElement* pipeline, GstElement* webrtc, GstPad* pad,
                                           const QString& peerConnectionId, FrameNotice onFrame);

    // Feeds a receiving bin's frames into the slot: the appsink "sink" stores each one, and the
    // converter "convert" gets no picture while the slot is not watched. False when the bin
    // lacks either element.
    static bool feedSlot(GstElement* bin, const QString& trackId,
                         std::shared_ptr<VideoFrameSlot> frames, FrameNotice onFrame);
};

}  // namespace mediaplugin
