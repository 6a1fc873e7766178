// An Xvfb server of the test's own, on a display number the server picks, so that tests on their
// own displays run side by side. The server is watched (see WatchedProcess): it ends with exit
// status 0 on SIGTERM.
#pragma once

#include <QString>
#include <optional>

#include "tests/e2e/support/watched_process.h"

namespace e2e {

class VirtualDisplay {
public:
    // screen: Xvfb's screen geometry, "WIDTHxHEIGHTxDEPTH".
    explicit VirtualDisplay(QString screen = QStringLiteral("1920x1080x24"));
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return !display_.isEmpty(); }
    // ":N"; empty when the server did not start.
    const QString& display() const { return display_; }
    // Why the server did not start.
    const QString& error() const { return error_; }

private:
    WatchedProcess server_{QStringLiteral("Xvfb")};
    QString display_;
    QString error_;
};

// Runs xdotool on the display; returns its standard output (trimmed), or nothing on failure.
std::optional<QString> xdotool(const QString& display, const QStringList& arguments);

}  // namespace e2e
