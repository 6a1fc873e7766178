// The home page's tab switcher: which of the four tabs is shown.
#pragma once

#include <qqmlintegration.h>
#include <QPointer>

#include "app/core/routing/Controller.h"

namespace app {

class MineController;

class HomeTabController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /home route")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QObject* mine READ mine CONSTANT)
public:
    static constexpr int kTabCount = 4;

    // The controllers of the tab pages, registered when the home page is built.
    explicit HomeTabController(MineController* mine = nullptr);
    QObject* mine() const;

    int currentIndex() const { return currentIndex_; }
    // Shows the tab at once; an index outside the four tabs is ignored.
    Q_INVOKABLE void switchHomeTab(int index);

signals:
    void currentIndexChanged();

private:
    int currentIndex_ = 0;
    QPointer<QObject> mine_;
};

}  // namespace app
