// An Xvfb server of the test's own, on a free display number.
#pragma once

#include <QProcess>
#include <QString>

namespace e2e {

class VirtualDisplay {
public:
    // screen: Xvfb's screen geometry, "WIDTHxHEIGHTxDEPTH".
    explicit VirtualDisplay(QString screen = QStringLiteral("1920x1080x24"));
    ~VirtualDisplay();
    bool ok() const { return !display_.isEmpty(); }
    // ":N"
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Runs xdotool on the display; returns its standard output (trimmed), or nothing on failure.
std::optional<QString> xdotool(const QString& display, const QStringList& arguments);

}  // namespace e2e
