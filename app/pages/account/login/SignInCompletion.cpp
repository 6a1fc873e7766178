#include "app/pages/account/login/SignInCompletion.h"

#include "app/core/logging/AppLog.h"
#include "app/core/prefs/PrefsHelper.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"

namespace app {

bool completeSignIn(const LoginUser& user, PrefsHelper& prefs, AppController* appController,
                    Router& router) {
    if (!prefs.setJson(prefs_keys::kLoginData, writeSignInLogin(user))) {
        AppLog::logger().error("the new login could not be stored; staying on the page");
        return false;
    }
    if (appController) {
        appController->loadLoginUser();
        // Not waited for: the account shows up on the Mine page when it arrives.
        appController->requestAccountRefresh();
    }
    router.back();
    router.offAllNamed(QStringLiteral("/home"));
    return true;
}

}  // namespace app
