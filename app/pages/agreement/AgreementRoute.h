// The route of the agreement page.
#pragma once

#include "app/core/routing/RouteDefinition.h"

namespace app {

struct AppServices;

// "/agreement": AgreementPage over an AgreementController; the parameter "type" picks the title.
RouteDefinition agreementRoute(AppServices& services);

}  // namespace app
