// How the peer's screen is fitted into the local view: a landscape view (wider than high) takes
// the full height, any other view the full width. Aspect ratios are not compared, so the fitted
// video can be wider than a landscape view; the page clips it.
#pragma once

namespace app {

struct FittedVideo {
    double scale = 1.0;  // local logical pixels per remote pixel
    double width = 0.0;
    double height = 0.0;
    bool byHeight = false;
};

FittedVideo fitVideo(double localWidth, double localHeight, double remoteWidth,
                     double remoteHeight);

}  // namespace app
