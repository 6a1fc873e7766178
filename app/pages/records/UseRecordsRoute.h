// The route of the use-record page, "/use-records".
#pragma once

#include "app/core/routing/RouteDefinition.h"
#include "app/core/services/AppServices.h"

namespace app {

inline constexpr const char* kUseRecordsRoute = "/use-records";

RouteDefinition useRecordsRoute(AppServices& services);

}  // namespace app
