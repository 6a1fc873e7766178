// Where a request goes: the app builds addresses as base + path and collapses doubled slashes, so
// "/api/base/login", "/api//base/login" and "/api/base//login" all reach "/base/login".
#pragma once

#include <QString>
#include <optional>

namespace devserver {

// Collapses every run of "/" into one and makes sure the path starts with "/".
QString collapseSlashes(const QString& path);

// The endpoint path under "/api/" ("/api/base/login" → "/base/login"), with slashes collapsed;
// std::nullopt for a path outside "/api/".
std::optional<QString> apiEndpointPath(const QString& requestPath);

// True for the development hooks under "/__test/".
bool isTestHookPath(const QString& requestPath);

}  // namespace devserver
