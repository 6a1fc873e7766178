// Reading the os-release data (the KEY=value lines of /etc/os-release).
#pragma once

#include <QString>
#include <optional>

namespace app {

// The value of `key` in the text of an os-release file: quotes removed, backslash escapes inside
// double quotes resolved; nothing when the key is missing or its value is empty. A key given
// twice takes its last value, as a shell reading the file would.
std::optional<QString> osReleaseValue(const QString& text, const QString& key);

}  // namespace app
