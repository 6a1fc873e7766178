/*
 * Takes one scale from a single side of the view and applies it to both sides of the remote
 * picture, which so keeps its proportions.
 */
#include "app/session/panel/VideoFit.h"

namespace app {

FittedVideo fitVideo(double localWidth, double localHeight, double remoteWidth,
                     double remoteHeight) {
    FittedVideo fitted;
    // The negated comparisons also catch NaN, which a plain "<= 0" test would let through.
    if (!(localWidth > 0) || !(localHeight > 0) || !(remoteWidth > 0) || !(remoteHeight > 0)) {
        // No usable scale: the video keeps its own size.
        fitted.width = remoteWidth > 0 ? remoteWidth : 0.0;
        fitted.height = remoteHeight > 0 ? remoteHeight : 0.0;
        return fitted;
    }
    // A square view gives 1.0 and goes by width. A 1000x500 view of a 1000x1000 screen gives scale
    // 0.5 and a 500x500 video.
    fitted.byHeight = localWidth / localHeight > 1.0;
    if (fitted.byHeight) {
        fitted.scale = localHeight / remoteHeight;
        fitted.height = localHeight;
        fitted.width = remoteWidth * fitted.scale;
    } else {
        fitted.scale = localWidth / remoteWidth;
        fitted.width = localWidth;
        fitted.height = remoteHeight * fitted.scale;
    }
    return fitted;
}

}  // namespace app
