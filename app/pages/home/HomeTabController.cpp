#include "app/pages/home/HomeTabController.h"

namespace app {

void HomeTabController::switchHomeTab(int index) {
    if (index < 0 || index >= kTabCount) {
        return;
    }
    currentIndex_ = index;
    emit currentIndexChanged();
    refresh();
}

}  // namespace app
