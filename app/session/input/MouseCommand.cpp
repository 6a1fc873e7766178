#include "app/session/input/MouseCommand.h"

#include <cmath>

namespace app {

Json mouseCommand(int mask, double x, double y) {
    Json data = Json::object();
    data["mask"] = mask;
    data["x"] = x;
    data["y"] = y;
    return data;
}

Json mouseCommand(int mask, int x, int y) {
    Json data = Json::object();
    data["mask"] = mask;
    data["x"] = x;
    data["y"] = y;
    return data;
}

std::optional<QPointF> hostPosition(QPointF local, double videoScale) {
    if (!std::isfinite(local.x()) || !std::isfinite(local.y()) || !std::isfinite(videoScale) ||
        videoScale <= 0.0) {
        return std::nullopt;
    }
    return QPointF(std::trunc(local.x()) / videoScale, std::trunc(local.y()) / videoScale);
}

}  // namespace app
