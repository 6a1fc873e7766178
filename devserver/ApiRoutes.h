// The 24 endpoints of the account service.
#pragma once

#include "devserver/Router.h"

namespace devserver {

void addApiRoutes(Router& router);

}  // namespace devserver
