/*
 * Moves the home page to a tab index that passes the range check, announcing it even when that tab
 * is already shown.
 */
#include "app/pages/home/HomeTabController.h"

#include "app/core/logging/AppLog.h"

namespace app {

HomeTabController::HomeTabController(HomeTabPages pages) : pages_(pages) {}

void HomeTabController::switchHomeTab(int index) {
    if (index < 0 || index >= kTabCount) {
        return;
    }
    currentIndex_ = index;
    AppLog::logger().debug("home tab {}", index);
    emit currentIndexChanged();
    refresh();
}

}  // namespace app
