/*
 * Turns a view position into host screen units; at scale 0.5, a local x of 101.7 becomes 101 and
 * then 202.
 */
#include "app/session/input/MouseCommand.h"

#include <cmath>

namespace app {

std::optional<QPointF> hostPosition(QPointF local, double videoScale) {
    if (!std::isfinite(local.x()) || !std::isfinite(local.y()) || !std::isfinite(videoScale) ||
        videoScale <= 0.0) {
        return std::nullopt;
    }
    return QPointF(std::trunc(local.x()) / videoScale, std::trunc(local.y()) / videoScale);
}

}  // namespace app
