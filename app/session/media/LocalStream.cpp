/*
 * Turns the media plug-in's JSON answer into a stream with its usable tracks, and picks the tracks
 * of one kind out of such a stream.
 */
#include "app/session/media/LocalStream.h"

#include "app/core/json/JsonFields.h"

namespace app {

std::vector<LocalTrack> LocalStream::tracksOfKind(const QString& kind) const {
    std::vector<LocalTrack> found;
    for (const LocalTrack& track : tracks) {
        if (track.kind == kind) {
            found.push_back(track);
        }
    }
    return found;
}

std::optional<LocalStream> localStreamFrom(const Json& answer) {
    std::optional<QString> streamId = textField(answer, "streamId");
    if (!streamId || streamId->isEmpty()) {
        return std::nullopt;
    }
    LocalStream stream;
    stream.streamId = std::move(*streamId);
    // A missing or non-array track list still yields a stream, only without tracks, so a caller
    // can't count on one being there.
    const Json tracks = answer.value("tracks", Json::array());
    if (tracks.is_array()) {
        for (const Json& track : tracks) {
            std::optional<QString> trackId = textField(track, "trackId");
            const std::optional<QString> kind = textField(track, "kind");
            // For example, an audio track, one of kind "data" and one without a kind leave just
            // the audio track.
            if (!trackId || !kind ||
                (*kind != QLatin1String("audio") && *kind != QLatin1String("video"))) {
                continue;
            }
            stream.tracks.push_back(LocalTrack{std::move(*trackId), *kind});
        }
    }
    return stream;
}

}  // namespace app
