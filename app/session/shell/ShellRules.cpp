#include "app/session/shell/ShellRules.h"

namespace app {

QString chooseShell(std::string_view platform, const std::optional<QString>& shellVariable) {
    if (platform == "linux" || platform == "macos") {
        // An empty SHELL names no program: it would only make the start fail.
        if (shellVariable && !shellVariable->isEmpty()) {
            return *shellVariable;
        }
        return QStringLiteral("bash");
    }
    if (platform == "windows") {
        return QStringLiteral("cmd.exe");
    }
    return QStringLiteral("sh");
}

QList<QByteArray> shellEnvironment(const QList<QByteArray>& appEnvironment) {
    QList<QByteArray> environment;
    for (const QByteArray& entry : appEnvironment) {
        if (!entry.startsWith("TERM=")) {
            environment << entry;
        }
    }
    environment << QByteArray("TERM=") + kShellTerminalType;
    return environment;
}

}  // namespace app
