// The device list over the app's services: the controller the home page's tabs share, and the
// route "/device-list" that shows the list on a page of its own.
#pragma once

#include <memory>

#include "app/core/routing/RouteDefinition.h"
#include "app/core/services/AppServices.h"
#include "app/pages/device/list/DeviceListController.h"

namespace app {

inline constexpr const char* kDeviceListRoute = "/device-list";

// A row's tap connects through the session controller, and the list loads again whenever a
// session has bound a device to the account.
std::unique_ptr<DeviceListController> makeDeviceListController(AppServices& services);

RouteDefinition deviceListRoute(AppServices& services);

}  // namespace app
