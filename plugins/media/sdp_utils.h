// Reading the parts of an SDP text that webrtcbin does not hand over directly: the mid of an
// m-line (the candidates webrtcbin announces name only the m-line index), the payload type a
// description agreed on for a codec, the stream IDs the peer gave a track, and the message size
// limit of the data channels (which webrtcbin does not announce itself).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mediaplugin {

// The "a=mid:" value of the m-line at index (0-based); empty when there is none.
QString midOfMLine(const QString& sdp, int mlineIndex);

// The payload type of the m-line's first "a=rtpmap:" entry with this encoding name (compared
// without case), or nothing.
std::optional<int> payloadTypeOf(const QString& sdp, int mlineIndex, const QString& encodingName);

// The stream IDs of the m-line's "a=msid:<stream> <track>" lines, in order, without duplicates
// and without the "-" that means "no stream".
QStringList streamIdsOfMLine(const QString& sdp, int mlineIndex);

// The "a=max-message-size:" of the data channels' m-line ("m=application"): nothing when the
// description has no such m-line or the m-line no such attribute (or an unreadable one).
std::optional<qint64> maxMessageSizeOf(const QString& sdp);

// The description with "a=max-message-size:<size>" on its data channels' m-line, unless that
// m-line has the attribute already (or there is no such m-line). Line ends are kept.
QString withMaxMessageSize(const QString& sdp, qint64 size);

// The largest message this side may send when it receives up to ownLimit bytes itself (webrtcbin
// holds both sides to the smaller limit) and the peer's description is remoteSdp (empty: none
// yet). A peer that names no limit takes 64 KB; one that names 0 takes any size.
qint64 sendableMessageSize(qint64 ownLimit, const QString& remoteSdp);

}  // namespace mediaplugin
