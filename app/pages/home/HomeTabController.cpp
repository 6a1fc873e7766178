#include "app/pages/home/HomeTabController.h"

#include "app/core/logging/AppLog.h"
#include "app/pages/mine/MineController.h"

namespace app {

HomeTabController::HomeTabController(MineController* mine) : mine_(mine) {}

QObject* HomeTabController::mine() const {
    return mine_;
}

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
