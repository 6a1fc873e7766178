// The home page's tab switcher: which of the four tabs is shown.
#pragma once

#include <qqmlintegration.h>

#include "app/core/routing/Controller.h"

namespace app {

class HomeTabController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /home route")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
public:
    static constexpr int kTabCount = 4;

    int currentIndex() const { return currentIndex_; }
    // Shows the tab at once; an index outside the four tabs is ignored.
    Q_INVOKABLE void switchHomeTab(int index);

signals:
    void currentIndexChanged();

private:
    int currentIndex_ = 0;
};

}  // namespace app
