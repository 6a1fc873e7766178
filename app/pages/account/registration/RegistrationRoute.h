// The route of the registration page.
#pragma once

#include "app/core/routing/RouteDefinition.h"

namespace app {

struct AppServices;

// "/registry": RegisterPage over a RegisterController made for the route, opened from below. The
// optional route parameter "type" selects password retrieval.
RouteDefinition registrationRoute(AppServices& services);

}  // namespace app
