// The control panel's function menu: the main entries per role, the sub-menus of the remote
// desktop and camera, and the entries that follow the peer's platform. Pure data; MenuActions
// runs the actions.
#pragma once

#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

namespace app {

struct MenuItem {
    QString icon;          // "qrc" path of the icon
    QString selectedIcon;  // the icon while selected
    QString label;
    // A main entry's action key for handleMenuAction, or a sub entry's action name.
    QString action;
    std::vector<MenuItem> subMenu;
};

using Menu = std::vector<MenuItem>;

// The main entries: eleven on the controlling side, five on the host.
Menu buildMainMenu(bool controlling);
// Fills the sub-menus of 远程桌面 and 远程摄像头 (controlling side only); the mobile entries
// (rotate, soft keyboard) only on a phone or tablet.
void buildSubMenus(Menu& menu, bool mobileDevice);
// Power, restart and lock for a Linux or Windows peer; navigation for an Android peer.
void addRemoteOsMenuItems(Menu& menu, const std::string& peerPlatform);

// The index of the entry with this action, or -1.
int menuIndexOf(const Menu& menu, const QString& action);
// {label, icon, selectedIcon, action} per entry, for the rails.
QVariantList menuForView(const Menu& menu);

// Entry texts that the mode toggles switch between.
namespace menu_labels {
inline const QString kObserver = QStringLiteral("观察模式");
inline const QString kControl = QStringLiteral("控制模式");
inline const QString kMousePad = QStringLiteral("鼠标模式");
inline const QString kTouchScreen = QStringLiteral("触摸屏模式");
}  // namespace menu_labels

// The icon of a name ("qrc:/qt/qml/Telmora/session/menu/icons/<name>.svg").
QString menuIcon(const char* name);

}  // namespace app
