#include "app/session/media/LocalStream.h"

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
    if (!answer.is_object() || !answer.contains("streamId") || !answer["streamId"].is_string() ||
        answer["streamId"].get<std::string>().empty()) {
        return std::nullopt;
    }
    LocalStream stream;
    stream.streamId = QString::fromStdString(answer["streamId"].get<std::string>());
    const Json tracks = answer.value("tracks", Json::array());
    if (tracks.is_array()) {
        for (const Json& track : tracks) {
            if (!track.is_object() || !track.value("trackId", Json()).is_string() ||
                !track.value("kind", Json()).is_string()) {
                continue;
            }
            const QString kind = QString::fromStdString(track["kind"].get<std::string>());
            if (kind != QLatin1String("audio") && kind != QLatin1String("video")) {
                continue;
            }
            stream.tracks.push_back(
                LocalTrack{QString::fromStdString(track["trackId"].get<std::string>()), kind});
        }
    }
    return stream;
}

}  // namespace app
