// The route of the device permission page, "/device-permission", for the app's route table. The
// page is bound to the permanent AppController, which holds the flags: the route registers nothing.
#pragma once

#include "app/core/routing/RouteDefinition.h"
#include "app/core/services/AppServices.h"

namespace app {

inline constexpr const char* kDevicePermissionRoute = "/device-permission";

RouteDefinition devicePermissionRoute(AppServices& services);

}  // namespace app
