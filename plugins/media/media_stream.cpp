/*
 * Finds a stream's tracks by ID, null when none matches, and lists them in the order they were
 * added.
 */
#include "plugins/media/media_stream.h"

#include <utility>

namespace mediaplugin {

const CaptureTrack* MediaStream::track(const QString& trackId) const {
    for (const auto& track : tracks_) {
        if (track->id() == trackId) {
            return track.get();
        }
    }
    return nullptr;
}

// std::as_const selects the const overload, which does the search; without it this would call
// itself without end.
CaptureTrack* MediaStream::track(const QString& trackId) {
    return const_cast<CaptureTrack*>(std::as_const(*this).track(trackId));
}

QVariantMap MediaStream::describe() const {
    QVariantList tracks;
    for (const auto& track : tracks_) {
        tracks.append(QVariantMap{{QStringLiteral("trackId"), track->id()},
                                  {QStringLiteral("kind"), track->kind()}});
    }
    return {{QStringLiteral("streamId"), id_}, {QStringLiteral("tracks"), tracks}};
}

}  // namespace mediaplugin
