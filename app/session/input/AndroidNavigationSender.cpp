/*
 * Sends Android back, home and recent apps gestures to the sink as mouse commands that carry only
 * a mask.
 */
#include "app/session/input/AndroidNavigationSender.h"

#include "app/core/logging/AppLog.h"
#include "app/session/input/MouseCommand.h"

namespace app {

AndroidNavigationSender::AndroidNavigationSender(Sink sink, Scheduler scheduler)
    : sink_(std::move(sink)), scheduler_(std::move(scheduler)) {}

void AndroidNavigationSender::sendBack() {
    AppLog::logger().debug("android navigation: back");
    send(mouse_mask::kAndroidBack);
}

void AndroidNavigationSender::sendHome() {
    AppLog::logger().debug("android navigation: home");
    send(mouse_mask::kAndroidNavigationStart);
    send(mouse_mask::kAndroidNavigationEnd);
}

// Home and recents use the same start and end masks; only the pause of kRecentsGapMs between them
// tells the two apart.
void AndroidNavigationSender::sendRecents() {
    AppLog::logger().debug("android navigation: recent apps");
    send(mouse_mask::kAndroidNavigationStart);
    // The sink is copied so that the second half does not depend on this object still living.
    scheduler_(kRecentsGapMs, [sink = sink_] {
        if (sink) {
            sink(mouseCommand(mouse_mask::kAndroidNavigationEnd));
        }
    });
}

void AndroidNavigationSender::send(int mask) const {
    // Without a sink the gesture is dropped silently.
    if (sink_) {
        sink_(mouseCommand(mask));
    }
}

}  // namespace app
