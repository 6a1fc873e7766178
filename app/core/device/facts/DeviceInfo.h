// This machine's device information: the names registration sends to the account server and the
// session code shows a peer, and the operating-system values of this device's record.
#pragma once

#include <optional>
#include <string>

#include "app/core/device/facts/SystemFacts.h"
#include "app/core/models/RecordFields.h"

namespace app {

struct DeviceInfo {
    // The platform's device names; absent where the platform gives none.
    //   Android: the build's device and host; Linux: the distribution name, twice ("Linux" when
    //   the os-release data has none); Windows: the computer name and the signed-in user's name.
    std::optional<std::string> name;
    std::optional<std::string> hostName;
    std::string platform;         // "android", "linux", "windows", "macos" or "ios"
    std::string systemVersion;    // the system's own description of its version
    std::string machineHostName;  // the network host name
    std::string homeFolder;       // the home folder of the user running the app

    // {"name", "hostName"} with only the entries the platform gives (an empty map for none).
    Json entries() const;

    bool operator==(const DeviceInfo&) const = default;
};

// The operating system's name in lower case; other systems keep their own product name.
std::string platformName(const SystemFacts& facts);

// The system's version text: its product name with version, or the kernel's name and version
// when the product is unknown.
std::string systemVersionText(const SystemFacts& facts);

// The device information made from the machine's facts.
DeviceInfo readDeviceInfo(const SystemFacts& facts);

}  // namespace app
