// This machine's device record (as the server registered it) kept in the preferences under
// "device_config", encrypted with the app's public key because it holds the connection password.
#pragma once

#include <qcoro/qcorotask.h>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

class AppCrypto;

class DeviceConfigStore {
public:
    DeviceConfigStore(AppCrypto& crypto, PrefsHelper& prefs);

    // Stores the map as compact JSON (keys in the map's order), RSA-OAEP encrypted, as the plain
    // text of "device_config". False, with nothing stored, when the value is not a map or cannot
    // be encoded, encryption fails or the preferences cannot be written.
    QCoro::Task<bool> saveDeviceConfig(Json config);

    // The stored map, or nothing when there is none or it cannot be read back (a stored value that
    // does not decrypt or is not a JSON map is logged once). Never throws.
    QCoro::Task<std::optional<Json>> loadDeviceConfig();

private:
    AppCrypto& crypto_;
    PrefsHelper& prefs_;
};

}  // namespace app
