#include "tests/e2e/support/virtual_display.h"

#include <signal.h>
#include <sys/prctl.h>

#include <QDeadlineTimer>

namespace e2e {

VirtualDisplay::VirtualDisplay(QString screen) {
    // The server ends with the test program even when the program dies without cleaning up.
    server_.process().setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -displayfd: the server picks a free display and writes its number to the given descriptor.
    if (!server_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")},
            true)) {
        error_ = QStringLiteral("Xvfb did not start");
        return;
    }
    // A generous bound for a loaded machine; the server answers as soon as it listens.
    const QDeadlineTimer deadline(30000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && server_.running()) {
        server_.process().waitForReadyRead(200);
        out += server_.process().readAllStandardOutput();
    }
    bool numeric = false;
    const int number = out.trimmed().toInt(&numeric);
    if (!numeric) {
        error_ = QStringLiteral("Xvfb gave no display number: ") +
                 QString::fromLocal8Bit(server_.output());
        return;
    }
    display_ = QStringLiteral(":%1").arg(number);
}

std::optional<QString> xdotool(const QString& display, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace e2e
