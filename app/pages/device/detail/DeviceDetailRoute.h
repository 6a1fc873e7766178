// The route of the device detail page, "/device-detail?id=<account entry ID>".
#pragma once

#include "app/core/routing/RouteDefinition.h"
#include "app/core/services/AppServices.h"

namespace app {

RouteDefinition deviceDetailRoute(AppServices& services);

}  // namespace app
