// What is started to open a URL: the rule, apart from starting it.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace urllauncher {

struct LaunchCommand {
    QString program;
    QStringList arguments;
};

// The opener (an executable path; empty when none is installed) started with the URL as its one
// argument, in its encoded form. Nothing for an empty opener, a URL that does not parse strictly,
// and every scheme but "file", "http", "https" and "mailto" (other handlers could run anything).
// An encoded URL starts with its scheme, so the opener never takes it for an option.
std::optional<LaunchCommand> launchCommandFor(const QString& url, const QString& opener);

}  // namespace urllauncher
