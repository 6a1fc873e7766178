// The routes of the help centre.
#pragma once

#include "app/core/routing/RouteDefinition.h"

namespace app {

struct AppServices;

// "/customer-service": HelpCenterPage over a HelpCenterController, which loads the questions.
RouteDefinition helpCenterRoute(AppServices& services);
// "/common-problem": CommonProblemPage with the parameters "title" and "content".
RouteDefinition commonProblemRoute(AppServices& services);

}  // namespace app
