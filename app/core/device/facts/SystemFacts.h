// What the operating system says about this machine, read once and handed to the pure builders
// of DeviceInfo, so that the rules that turn these facts into device information can be checked
// with any machine's facts.
#pragma once

#include <QString>
#include <optional>

namespace app {

struct SystemFacts {
    QString productType;        // QSysInfo::productType(): "windows", "macos", "debian", ...
    QString kernelType;         // QSysInfo::kernelType(): "linux", "winnt", "darwin", ...
    QString kernelVersion;      // QSysInfo::kernelVersion()
    QString prettyProductName;  // QSysInfo::prettyProductName(): the system's name and version
    QString machineHostName;    // the network host name
    QString homeFolder;         // the home folder of the user running the app
    std::optional<QString> osReleaseName;  // "NAME" of the os-release data (Linux)
    QString computerName;                  // Windows: the computer name
    QString userName;                      // Windows: the signed-in user's name
    QString buildDevice;                   // Android: the build's "device" property
    QString buildHost;                     // Android: the build's "host" property
};

// Reads the facts of the machine the app runs on.
SystemFacts readSystemFacts();

}  // namespace app
