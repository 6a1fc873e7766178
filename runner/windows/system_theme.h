// The window frame follows the user's light or dark app theme.
#pragma once

#include <windows.h>

#include <optional>

namespace runner {

// Where the user's app theme is kept.
inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";
// The window attribute that gives the caption and frame the dark look.
inline constexpr DWORD kImmersiveDarkModeAttribute = 20;

// A 32-bit value of the registry; nothing when the key or value is absent or of another type.
std::optional<DWORD> ReadDwordSetting(HKEY root, const wchar_t* key, const wchar_t* value);

// The dark-mode attribute for the stored "AppsUseLightTheme": TRUE for 0, FALSE for any other
// value, nothing (leave the frame as it is) when there is no value.
std::optional<BOOL> DarkModeFor(std::optional<DWORD> apps_use_light_theme);

}  // namespace runner
