// A capture stream of this device (screen, camera, microphone) as the media plug-in made it: it
// lives until it is stopped, independent of any peer connection.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "app/core/platform/JsonVariant.h"

namespace app {

struct LocalTrack {
    QString trackId;
    QString kind;  // "audio" or "video"
};

struct LocalStream {
    QString streamId;
    std::vector<LocalTrack> tracks;

    std::vector<LocalTrack> tracksOfKind(const QString& kind) const;
};

// {streamId, tracks: [{trackId, kind}]} when the answer has a stream ID; tracks without an ID or
// with another kind than "audio"/"video" are left out.
std::optional<LocalStream> localStreamFrom(const Json& answer);

}  // namespace app
