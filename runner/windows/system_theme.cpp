/*
 * Reads a registry number and maps it to a dark-mode flag, with an empty optional carrying "no
 * setting" through both steps.
 */
#include "runner/windows/system_theme.h"

namespace runner {

std::optional<DWORD> ReadDwordSetting(HKEY root, const wchar_t* key, const wchar_t* value) {
    DWORD data = 0;
    DWORD size = sizeof(data);
    // The type filter makes a value of another type fail here.
    if (RegGetValueW(root, key, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return data;
}

std::optional<BOOL> DarkModeFor(std::optional<DWORD> apps_use_light_theme) {
    if (!apps_use_light_theme) {
        return std::nullopt;
    }
    return *apps_use_light_theme == 0 ? TRUE : FALSE;
}

}  // namespace runner
