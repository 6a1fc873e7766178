// What follows every successful sign-in, registration or password retrieval.
#pragma once

#include "app/core/models/AccountModels.h"

namespace app {

class AppController;
class PrefsHelper;
class Router;

// Stores the user under "login_data" (the sign-in keys, see writeSignInLogin), has the app state
// read it back, refreshes the Mine page's account when that page has been shown, then leaves the
// account pages: back once, then "/home" alone on the stack.
// False, with nothing read back or navigated, when the login could not be stored: the app would
// otherwise look signed in for this run only.
// Callers must not touch their controller afterwards: leaving the page releases it.
bool completeSignIn(const LoginUser& user, PrefsHelper& prefs, AppController* appController,
                    Router& router);

}  // namespace app
