// The host's pointer input from a peer: each command goes through the host's reading of the
// masks (HostPointerRules.h) and what comes out goes to the input library; a click that waits for
// a right click to name it goes out when the peer says nothing more for the settle time.
#pragma once

#include <QTimer>
#include <functional>

#include "app/session/host/HostPointerRules.h"

namespace app {

class HostPointerReader {
public:
    // One call of the input library's MouseInput.
    using Library = std::function<void(const MouseArgs&)>;

    explicit HostPointerReader(Library library, int settleMs = kPointerSettleMs);
    HostPointerReader(const HostPointerReader&) = delete;
    HostPointerReader& operator=(const HostPointerReader&) = delete;

    void read(const MouseArgs& command);
    // The session ends: nothing waits and nothing stays pressed.
    void end();

private:
    void apply(const HostPointerStep& step);

    Library library_;
    HostPointerState state_;
    QTimer settle_;
};

}  // namespace app
