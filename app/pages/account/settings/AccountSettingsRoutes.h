// The routes of the account settings screens, for the app's route table: "/setting" (signed-in
// users only) and the profile pages "/edit-password", "/edit-nickname" and "/edit-mobile". Each
// binding registers the page's controller in the route's scope, so it goes when the page closes.
#pragma once

#include "app/core/routing/RouteDefinition.h"
#include "app/core/services/AppServices.h"

namespace app {

RouteDefinition settingRoute(AppServices& services);
RouteDefinition editPasswordRoute(AppServices& services);
RouteDefinition editNicknameRoute(AppServices& services);
RouteDefinition editMobileRoute(AppServices& services);

}  // namespace app
