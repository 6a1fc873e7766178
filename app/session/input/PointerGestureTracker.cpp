#include "app/session/input/PointerGestureTracker.h"

#include <QLineF>
#include <chrono>
#include <cmath>

#include "app/core/logging/AppLog.h"
#include "app/session/input/MouseCommand.h"

namespace app {

namespace {

double distance(QPointF a, QPointF b) {
    return QLineF(a, b).length();
}

}  // namespace

PointerGestureTracker::Clock PointerGestureTracker::steadyClock() {
    return [] {
        using namespace std::chrono;
        return static_cast<qint64>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

PointerGestureTracker::PointerGestureTracker(Sink sink, Clock clock, Settings settings)
    : sink_(std::move(sink)), clock_(std::move(clock)), settings_(settings) {}

void PointerGestureTracker::press(Qt::MouseButton button, QPointF local) {
    const auto host = hostPosition(local, videoScale_);
    if (!host) {
        return;
    }
    if (held_) {
        // A chord: the host still gets the primary press, but no click gesture comes out of it.
        held_->otherButtons = true;
    } else {
        held_ = HeldButton{button, local, clock_()};
    }
    // The press mask means the primary button to the host; another button only puts the pointer
    // in its place, and its click is named when it is released.
    const int mask = button == Qt::LeftButton ? mouse_mask::kPress : mouse_mask::kMove;
    sendFromVideoView(mouseCommand(mask, host->x(), host->y()));
}

void PointerGestureTracker::move(QPointF local) {
    const auto host = hostPosition(local, videoScale_);
    if (!host) {
        return;
    }
    if (held_ && distance(local, held_->origin) > settings_.clickSlop) {
        held_->travelled = true;
    }
    sendFromVideoView(mouseCommand(mouse_mask::kMove, host->x(), host->y()));
}

void PointerGestureTracker::hover(QPointF local) {
    const auto host = hostPosition(local, videoScale_);
    if (!host) {
        return;
    }
    sendUnlessObserving(mouseCommand(mouse_mask::kMove, host->x(), host->y()));
}

void PointerGestureTracker::release(Qt::MouseButton button, QPointF local) {
    const auto host = hostPosition(local, videoScale_);
    const bool endsGesture = held_ && held_->button == button;
    std::optional<HeldButton> finished;
    if (endsGesture) {
        finished = held_;
        held_.reset();
    }
    if (!host) {
        // A release at no real place ends the gesture without a click.
        lastClick_.reset();
        return;
    }
    if (button == Qt::LeftButton) {
        sendFromVideoView(mouseCommand(mouse_mask::kRelease, host->x(), host->y()));
        // The pointer rests where it was released: a host that waits to see whether a gesture
        // name follows the release learns here that none does.
        sendFromVideoView(mouseCommand(mouse_mask::kMove, host->x(), host->y()));
    }
    if (finished) {
        finishGesture(*finished, local);
    }
}

void PointerGestureTracker::finishGesture(const HeldButton& held, QPointF releasedAt) {
    const bool travelled =
        held.travelled || distance(releasedAt, held.origin) > settings_.clickSlop;
    const bool isClick = !travelled && !held.otherButtons && !held.longPressFired;
    if (held.button != Qt::LeftButton || !isClick) {
        lastClick_.reset();
        if (held.button == Qt::RightButton && isClick) {
            AppLog::logger().debug("remote pointer: right click");
            sendFromVideoView(mouseCommand(mouse_mask::kRightClick));
        }
        return;
    }
    if (isDoubleClick(held)) {
        lastClick_.reset();  // a third click starts afresh
        AppLog::logger().debug("remote pointer: double click");
        sendFromVideoView(mouseCommand(mouse_mask::kDoubleClick));
        return;
    }
    lastClick_ = Click{held.origin, held.pressedAt};
}

bool PointerGestureTracker::isDoubleClick(const HeldButton& second) const {
    return lastClick_ &&
           second.pressedAt - lastClick_->pressedAt <= settings_.doubleClickIntervalMs &&
           distance(second.origin, lastClick_->origin) <= settings_.clickSlop;
}

void PointerGestureTracker::wheel(double angleDeltaX, double angleDeltaY) {
    if (!std::isfinite(angleDeltaX) || !std::isfinite(angleDeltaY)) {
        return;
    }
    // Touchpads report the start and end of a scroll with no amount; there is nothing to turn.
    if (angleDeltaX == 0.0 && angleDeltaY == 0.0) {
        return;
    }
    sendFromVideoView(mouseCommand(mouse_mask::kWheel, angleDeltaX, angleDeltaY));
}

void PointerGestureTracker::longPressElapsed() {
    if (!held_ || held_->button != Qt::LeftButton || held_->travelled || held_->otherButtons ||
        held_->longPressFired) {
        return;
    }
    held_->longPressFired = true;
    lastClick_.reset();
    AppLog::logger().debug("remote pointer: long press");
    sendFromVideoView(mouseCommand(mouse_mask::kRightClick));
}

void PointerGestureTracker::padLeftButton() {
    sendUnlessObserving(mouseCommand(mouse_mask::kLeftClick));
}

void PointerGestureTracker::padRightButton() {
    sendUnlessObserving(mouseCommand(mouse_mask::kRightClick));
}

void PointerGestureTracker::padUpperMiddleButton() {
    sendUnlessObserving(mouseCommand(mouse_mask::kWheel, 0, 5));
}

void PointerGestureTracker::padLowerMiddleButton() {
    sendUnlessObserving(mouseCommand(mouse_mask::kWheel, 0, -5));
}

bool PointerGestureTracker::dragMousePad(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return false;
    }
    mousePad_ += QPointF(dx, dy);
    if (const auto host = hostPosition(mousePad_ - videoBoxOrigin_, videoScale_)) {
        sendUnlessObserving(mouseCommand(mouse_mask::kMove, host->x(), host->y()));
    }
    return true;
}

void PointerGestureTracker::sendFromVideoView(const Json& command) {
    if (keyboardRowBlocksPointer_) {
        return;
    }
    sendUnlessObserving(command);
}

void PointerGestureTracker::sendUnlessObserving(const Json& command) {
    if (observerMode_ || !sink_) {
        return;
    }
    sink_(command);
}

}  // namespace app
