// The route of the about page.
#pragma once

#include "app/core/routing/RouteDefinition.h"

namespace app {

struct AppServices;

// "/about-us": AboutPage over an AboutController that uploads from the app's log folder.
RouteDefinition aboutRoute(AppServices& services);

}  // namespace app
