/*
 * Starts a helper program with DISPLAY pointed at the given display and waits on its output as
 * UTF-8 bytes.
 */
#include "tests/e2e/support/display_program.h"

#include <QFileInfo>
#include <QProcessEnvironment>

namespace e2e {

DisplayProgram::DisplayProgram(const QString& program, const QStringList& arguments,
                               const QString& display)
    : process_(QFileInfo(program).fileName()) {
    // setProcessEnvironment replaces everything, so the inherited variables are copied and only
    // DISPLAY is changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process_.process().setProcessEnvironment(environment);
    process_.start(program, arguments);
}

bool DisplayProgram::waitForOutput(const QString& text, int timeoutMs) {
    return process_.waitForOutput(text.toUtf8(), timeoutMs);
}

}  // namespace e2e
