// The route of the feedback page.
#pragma once

#include "app/core/routing/RouteDefinition.h"

namespace app {

struct AppServices;

// "/feedback": FeedbackPage over a FeedbackController; signed-in users only.
RouteDefinition feedbackRoute(AppServices& services);

}  // namespace app
