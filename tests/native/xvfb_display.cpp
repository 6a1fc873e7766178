#include "tests/native/xvfb_display.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QDeadlineTimer>

namespace tminput_test {

XvfbDisplay::XvfbDisplay(int width, int height) {
    // The server ends with the test program even when the program dies without cleaning up.
    server_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -displayfd: the server takes the first free display number and writes it to stdout.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(10000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + server_.errorString();
        return;
    }
    // A generous bound for a loaded machine; the server answers as soon as it listens.
    const QDeadlineTimer deadline(30000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(200);
        out += server_.readAllStandardOutput();
    }
    bool numeric = false;
    const int number = out.trimmed().toInt(&numeric);
    if (!numeric) {
        error_ = QStringLiteral("Xvfb gave no display number: ") +
                 QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    name_ = QStringLiteral(":%1").arg(number);
}

XvfbDisplay::~XvfbDisplay() {
    server_.terminate();
    if (!server_.waitForFinished(10000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

}  // namespace tminput_test
