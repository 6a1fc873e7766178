// The version controller as the routes make it, and the route of the version page.
#pragma once

#include <functional>
#include <memory>

#include "app/core/routing/RouteDefinition.h"
#include "app/pages/version/VersionInfo.h"

namespace app {

struct AppServices;
struct AppSettings;
class VersionInfoController;

// The running app from the package information: product name, company name as the package name,
// and the version of the settings.
AppVersion packageVersionOf(const AppSettings* settings);

// Makes the VersionInfoController of the home page, "/connect" and "/upgrade-version".
std::function<std::unique_ptr<VersionInfoController>()> versionInfoFactory(AppServices& services);

// "/upgrade-version": VersionInfoPage over a VersionInfoController (the registered one when the
// home page made one already).
RouteDefinition upgradeVersionRoute(AppServices& services);

}  // namespace app
