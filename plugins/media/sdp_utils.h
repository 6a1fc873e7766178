// Reading the parts of an SDP text that webrtcbin does not hand over directly: the mid of an
// m-line (the candidates webrtcbin announces name only the m-line index), the payload type a
// description agreed on for a codec, and the stream IDs the peer gave a track.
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

}  // namespace mediaplugin
