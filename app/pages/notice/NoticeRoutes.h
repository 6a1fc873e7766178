// The routes of the notice pages (reached by name only).
#pragma once

#include "app/core/routing/RouteDefinition.h"

namespace app {

struct AppServices;

RouteDefinition noticeListRoute(AppServices& services);
RouteDefinition noticeDetailRoute(AppServices& services);

}  // namespace app
