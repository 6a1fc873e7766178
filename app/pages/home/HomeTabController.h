// The home page's tab switcher: which of the four tabs is shown.
#pragma once

#include <qqmlintegration.h>
#include <QPointer>

#include "app/core/routing/Controller.h"

namespace app {

// The controllers of the four tab pages, registered when the home page is built; the tab views
// read them through the tab controller.
struct HomeTabPages {
    QObject* home = nullptr;         // HomeController: the connect tab
    QObject* appState = nullptr;     // AppController
    QObject* session = nullptr;      // SessionController
    QObject* deviceList = nullptr;   // DeviceListController
    QObject* versionInfo = nullptr;  // VersionInfoController
    QObject* thisDevice = nullptr;   // the this-device tab's actions
    QObject* mine = nullptr;         // MineController
};

class HomeTabController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /home route")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QObject* home READ home CONSTANT)
    Q_PROPERTY(QObject* appState READ appState CONSTANT)
    Q_PROPERTY(QObject* session READ session CONSTANT)
    Q_PROPERTY(QObject* deviceList READ deviceList CONSTANT)
    Q_PROPERTY(QObject* versionInfo READ versionInfo CONSTANT)
    Q_PROPERTY(QObject* thisDevice READ thisDevice CONSTANT)
    Q_PROPERTY(QObject* mine READ mine CONSTANT)
public:
    static constexpr int kTabCount = 4;

    // The controllers of the tab pages, registered when the home page is built.
    explicit HomeTabController(HomeTabPages pages = {});
    QObject* home() const { return pages_.home; }
    QObject* appState() const { return pages_.appState; }
    QObject* session() const { return pages_.session; }
    QObject* deviceList() const { return pages_.deviceList; }
    QObject* versionInfo() const { return pages_.versionInfo; }
    QObject* thisDevice() const { return pages_.thisDevice; }
    QObject* mine() const { return pages_.mine; }

    int currentIndex() const { return currentIndex_; }
    // Shows the tab at once; an index outside the four tabs is ignored.
    Q_INVOKABLE void switchHomeTab(int index);

signals:
    void currentIndexChanged();

private:
    int currentIndex_ = 0;
    HomeTabPages pages_;
};

}  // namespace app
