// How far the home page's start sequence has come in this run. The app-state controller keeps it
// because the home page, and the controller that runs the sequence, can be replaced while the
// sequence is under way (a sign-in, a sign-out, an account deletion): the next home page carries
// on from here.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace app {

struct StartSequenceState {
    // The home controller running the sequence now; null when none is.
    QPointer<QObject> runner;
    // The account (see AppController::accountKey) this device was last registered under with an
    // answer from the server; nothing before the first such answer.
    std::optional<QString> registeredFor;
    // The permission flags, the upgrade date and the host-service warning flag are loaded.
    bool settingsLoaded = false;
    // The host service's automatic start has been checked.
    bool serviceChecked = false;
};

}  // namespace app
