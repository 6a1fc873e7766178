// The route "/control-panel": the session's page on both ends, opened when the peer connection
// is connected.
#pragma once

#include "app/core/routing/RouteDefinition.h"
#include "app/core/services/AppServices.h"

namespace app {

inline constexpr const char* kControlPanelRoute = "/control-panel";

RouteDefinition controlPanelRoute(AppServices& services);

}  // namespace app
