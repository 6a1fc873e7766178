// The route table: every screen of the app by name.
#pragma once

#include <vector>

#include "app/core/routing/RouteDefinition.h"
#include "app/core/services/AppServices.h"

namespace app {

std::vector<RouteDefinition> appRoutes(AppServices& services);

}  // namespace app
