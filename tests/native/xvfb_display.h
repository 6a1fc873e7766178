// An Xvfb server of the test's own, on a display number the server picks, so that tests on their
// own displays run side by side.
#pragma once

#include <QProcess>
#include <QString>

namespace tminput_test {

class XvfbDisplay {
public:
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return !name_.isEmpty(); }
    // ":N"; empty when the server did not start.
    const QString& name() const { return name_; }
    // Why the server did not start.
    const QString& error() const { return error_; }

private:
    QProcess server_;
    QString name_;
    QString error_;
};

}  // namespace tminput_test
