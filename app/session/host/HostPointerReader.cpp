/*
 * Runs each pointer command through the rules, keeps the resulting state for the next one and
 * passes the calls on in order.
 */
#include "app/session/host/HostPointerReader.h"

namespace app {

HostPointerReader::HostPointerReader(Library library, int settleMs) : library_(std::move(library)) {
    settle_.setSingleShot(true);
    settle_.setInterval(settleMs);
    QObject::connect(&settle_, &QTimer::timeout, &settle_,
                     [this] { apply(settlePointer(state_)); });
}

void HostPointerReader::read(const MouseArgs& command) {
    apply(readPointerCommand(state_, command));
}

void HostPointerReader::end() {
    apply(endPointer(state_));
}

void HostPointerReader::apply(const HostPointerStep& step) {
    state_ = step.state;
    // Starting restarts a running timer, and stopping keeps an old timeout from settling a later
    // click early.
    if (step.settleLater) {
        settle_.start();
    } else {
        settle_.stop();
    }
    if (library_) {
        for (const MouseArgs& call : step.calls) {
            library_(call);
        }
    }
}

}  // namespace app
