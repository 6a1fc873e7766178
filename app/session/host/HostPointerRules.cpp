#include "app/session/host/HostPointerRules.h"

#include <algorithm>

#include "app/session/input/MouseCommand.h"

namespace app {

namespace {

using Phase = HostPointerState::Phase;

bool sameSpot(QPoint a, QPoint b) {
    const QPoint d = a - b;
    return d.x() * d.x() + d.y() * d.y() <= kPointerSpotRadius * kPointerSpotRadius;
}

// A call that puts the host pointer somewhere (a move, or a press or release there).
void pointerCall(HostPointerStep& step, int mask, QPoint at) {
    step.calls.push_back(MouseArgs{mask, at.x(), at.y()});
    step.state.pointer = at;
}

// A press and its release have reached the host, the press at `spot`.
void countPair(HostPointerState& state, QPoint spot) {
    const bool again = state.clicksInARow > 0 && sameSpot(spot, state.clickSpot);
    state.clicksInARow = again ? state.clicksInARow + 1 : 1;
    state.clickSpot = spot;
}

void forgetClicks(HostPointerState& state) {
    state.clicksInARow = 0;
}

// Runs `next` on the state the step ended in and adds what it did.
template <typename Next>
HostPointerStep then(HostPointerStep step, Next next) {
    HostPointerStep more = next(step.state);
    step.state = more.state;
    step.calls.insert(step.calls.end(), more.calls.begin(), more.calls.end());
    step.settleLater = more.settleLater;
    return step;
}

HostPointerStep deliverHeldClick(const HostPointerState& state) {
    HostPointerStep step{state};
    pointerCall(step, mouse_mask::kPress, state.pressedAt);
    pointerCall(step, mouse_mask::kRelease, state.releasedAt);
    step.state.phase = Phase::Idle;
    countPair(step.state, state.pressedAt);
    return step;
}

HostPointerStep readWhileIdle(const HostPointerState& state, const MouseArgs& command) {
    HostPointerStep step{state};
    const QPoint at(command.x, command.y);
    switch (command.mask) {
        case mouse_mask::kMove:
        case mouse_mask::kRelease:  // nothing is pressed: only the place counts
            pointerCall(step, mouse_mask::kMove, at);
            break;
        case mouse_mask::kPress:
            pointerCall(step, mouse_mask::kMove, at);
            step.state.phase = Phase::PressHeld;
            step.state.pressedAt = at;
            break;
        case mouse_mask::kDoubleClick: {
            // The clicks that already reached the host count towards it.
            const int missing = 2 - std::min(state.clicksInARow, 2);
            if (missing == 2) {
                step.calls.push_back(command);
            } else if (missing == 1) {
                step.calls.push_back(MouseArgs{mouse_mask::kLeftClick, 0, 0});
            }
            forgetClicks(step.state);
            break;
        }
        default:
            step.calls.push_back(command);
            forgetClicks(step.state);
            break;
    }
    return step;
}

HostPointerStep readWhilePressHeld(const HostPointerState& state, const MouseArgs& command) {
    HostPointerStep step{state};
    const QPoint at(command.x, command.y);
    const auto startDrag = [&] {
        pointerCall(step, mouse_mask::kPress, state.pressedAt);
        step.state.phase = Phase::Dragging;
    };
    switch (command.mask) {
        case mouse_mask::kMove:
            if (!sameSpot(at, state.pressedAt)) {
                startDrag();
                pointerCall(step, mouse_mask::kMove, at);
            }
            break;
        case mouse_mask::kRelease:
            if (sameSpot(at, state.pressedAt)) {
                step.state.phase = Phase::ReleaseHeld;
                step.state.releasedAt = at;
                step.settleLater = true;
            } else {
                startDrag();
                pointerCall(step, mouse_mask::kRelease, at);
                step.state.phase = Phase::Idle;
                countPair(step.state, state.pressedAt);
            }
            break;
        case mouse_mask::kRightClick:
            // A long press: the pointer is still where it was pressed.
            step.calls.push_back(command);
            step.state.phase = Phase::LongPressed;
            forgetClicks(step.state);
            break;
        default:
            // Anything else while held (another press, the wheel): the press is real.
            startDrag();
            return then(step, [&](const HostPointerState& next) {
                return readPointerCommand(next, command);
            });
    }
    return step;
}

// The press went out as the primary button (a drag) or as a right click (a long press). Moves
// follow the pointer either way; the release lets the primary button go, or only moves.
HostPointerStep readWhileHeld(const HostPointerState& state, const MouseArgs& command) {
    HostPointerStep step{state};
    const QPoint at(command.x, command.y);
    const bool dragging = state.phase == Phase::Dragging;
    switch (command.mask) {
        case mouse_mask::kMove:
        case mouse_mask::kPress:  // already down
            pointerCall(step, mouse_mask::kMove, at);
            break;
        case mouse_mask::kRelease:
            pointerCall(step, dragging ? mouse_mask::kRelease : mouse_mask::kMove, at);
            step.state.phase = Phase::Idle;
            if (dragging) {
                countPair(step.state, state.pressedAt);
            }
            break;
        default:
            step.calls.push_back(command);
            break;
    }
    return step;
}

}  // namespace

HostPointerStep readPointerCommand(const HostPointerState& state, const MouseArgs& command) {
    switch (state.phase) {
        case Phase::Idle:
            return readWhileIdle(state, command);
        case Phase::PressHeld:
            return readWhilePressHeld(state, command);
        case Phase::Dragging:
        case Phase::LongPressed:
            return readWhileHeld(state, command);
        case Phase::ReleaseHeld:
            if (command.mask == mouse_mask::kRightClick) {
                // The pair was a right click: the pointer is still where it was pressed.
                HostPointerStep step{state};
                step.calls.push_back(command);
                step.state.phase = Phase::Idle;
                forgetClicks(step.state);
                return step;
            }
            return then(deliverHeldClick(state), [&](const HostPointerState& next) {
                return readPointerCommand(next, command);
            });
    }
    return HostPointerStep{state};
}

HostPointerStep settlePointer(const HostPointerState& state) {
    if (state.phase == Phase::ReleaseHeld) {
        return deliverHeldClick(state);
    }
    return HostPointerStep{state};
}

HostPointerStep endPointer(const HostPointerState& state) {
    HostPointerStep step = settlePointer(state);
    if (step.state.phase == Phase::Dragging) {
        pointerCall(step, mouse_mask::kRelease, step.state.pointer);
    }
    step.state = HostPointerState{.pointer = step.state.pointer};
    return step;
}

}  // namespace app
