// The route of the login page.
#pragma once

#include "app/core/routing/RouteDefinition.h"

namespace app {

struct AppServices;

// "/login": LoginPage over a LoginController made for the route, opened from below.
RouteDefinition loginRoute(AppServices& services);

}  // namespace app
