/*
 * Supplies the account name from the app state, read afresh on each call.
 */
#include "app/pages/account/settings/EditMobileController.h"

#include "app/core/state/AppController.h"
#include "app/pages/account/settings/AccountFieldRules.h"

namespace app {

EditMobileController::EditMobileController(AppController& appController)
    : appController_(appController) {
    // Passing the signal on makes the page read userName again after each refresh of the app
    // state.
    connect(&appController_, &Controller::refreshed, this, &EditMobileController::accountChanged);
}

QString EditMobileController::userName() const {
    return shownUserName(appController_.loginUser());
}

}  // namespace app
