// How the host reads a peer's pointer commands before they reach the input library.
//
// The command protocol has one press (9) and one release (10) for every button and names the
// gesture afterwards: a peer that follows it to the letter sends 9, 10, 203 for a right click,
// 9, 203, 10 for a long press and 9, 10, 9, 10, 202 for a double click. Taken one by one, these
// would click the primary button before every right click and click four times for a double
// click. So a press is held back until its meaning is known:
//   - the pointer travels away while pressed: a drag; the press goes out where it began;
//   - a right click comes while pressed: a long press; the right click alone goes out;
//   - the release comes: the click waits for the peer's next command, which may name it a right
//     click, or for the settle time, whichever comes first. A controller that follows its
//     release with the pointer's place (this app's does) gets its click at once.
// A double click right after two press/release pairs at one spot adds nothing: those pairs
// already were the double click; after one pair it adds the one click that is missing.
#pragma once

#include <QPoint>
#include <vector>

#include "app/session/host/HostInputRules.h"

namespace app {

// How long a click waits for a right click that may name it: the peer sends the two together,
// so only a lost packet keeps them apart longer.
inline constexpr int kPointerSettleMs = 40;
// How far (host pixels) a held press may travel and still be a click, and how close two clicks
// must be to make a double click.
inline constexpr int kPointerSpotRadius = 16;

struct HostPointerState {
    enum class Phase {
        Idle,         // no button is held
        PressHeld,    // a press whose meaning is not known yet; nothing is pressed on the host
        Dragging,     // the primary button is down on the host
        ReleaseHeld,  // press and release came; a right click may still name them
        LongPressed,  // the press became a right click; its release only moves the pointer
    };
    Phase phase = Phase::Idle;
    QPoint pressedAt;   // PressHeld, Dragging, ReleaseHeld
    QPoint releasedAt;  // ReleaseHeld
    QPoint pointer;     // where the host pointer was last sent
    // Press/release pairs that reached the host one after another at one spot, and that spot.
    int clicksInARow = 0;
    QPoint clickSpot;

    bool operator==(const HostPointerState&) const = default;
};

struct HostPointerStep {
    HostPointerState state;
    std::vector<MouseArgs> calls;  // for the input library, in order
    // A click is waiting: settlePointer() delivers it after kPointerSettleMs unless another
    // command comes first.
    bool settleLater = false;
};

// One command from the peer, as the library's arguments (rounded, clamped into the screen).
HostPointerStep readPointerCommand(const HostPointerState& state, const MouseArgs& command);
// The settle time has passed with nothing more from the peer.
HostPointerStep settlePointer(const HostPointerState& state);
// The session ends: a waiting click goes out and nothing stays pressed on the host.
HostPointerStep endPointer(const HostPointerState& state);

}  // namespace app
