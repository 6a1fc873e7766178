/*
 * Builds the function menu as plain nested vectors and turns it into the lists that the rails
 * read. The main menu comes first, then buildSubMenus fills two of its entries, and
 * addRemoteOsMenuItems extends the result for the peer's platform. Entries are found by their
 * action key, which is also what MenuActions compares, so a renamed key has to change in both
 * places.
 */
#include "app/session/menu/SessionMenu.h"

#include <QVariantMap>

namespace app {

namespace {

// Labels are UTF-8 literals, hence fromUtf8. Without a selectedIcon the entry keeps the same icon
// when selected.
MenuItem entry(const char* label, const char* icon, const char* action,
               const char* selectedIcon = nullptr) {
    MenuItem item;
    item.icon = menuIcon(icon);
    item.selectedIcon = menuIcon(selectedIcon ? selectedIcon : icon);
    item.label = QString::fromUtf8(label);
    item.action = QString::fromUtf8(action);
    return item;
}

}  // namespace

QString menuIcon(const char* name) {
    return QStringLiteral("qrc:/qt/qml/Telmora/session/menu/icons/%1.svg")
        .arg(QString::fromUtf8(name));
}

// The order here is the order on the rail, and addRemoteOsMenuItems counts on it: on the
// controlling side fileExplorer is at index 5 and requestShell at 6, where the platform entries go
// in.
Menu buildMainMenu(bool controlling) {
    Menu menu;
    menu.push_back(entry("显示首屏", "home", "requestHome"));
    if (controlling) {
        menu.push_back(entry("远程桌面", "desktop", "requestScreen"));
        menu.push_back(entry("远程摄像头", "camera", "requestCamera"));
    }
    menu.push_back(entry("消息", "chat", "chat"));
    menu.push_back(entry("快捷发送文件", "send_file", "fileTransferList"));
    if (controlling) {
        menu.push_back(entry("文件管理器", "folder", "fileExplorer", "folder_open"));
        menu.push_back(entry("远程终端", "terminal", "requestShell"));
        menu.push_back(entry("发送本地桌面", "share_screen", "sendScreen"));
        menu.push_back(entry("本地摄像头", "share_camera", "sendCamera"));
    }
    menu.push_back(entry("权限设置", "permission", "setPermission"));
    menu.push_back(entry("隐藏标签", "label", "showMainMenuLabel"));
    return menu;
}

// Appends, so it should run once per menu; a second call would double the entries. The desktop
// entry gets nine sub entries on a mobile device and seven elsewhere, the camera entry four. A
// host menu has neither main entry and stays unchanged.
void buildSubMenus(Menu& menu, bool mobileDevice) {
    const int desktop = menuIndexOf(menu, QStringLiteral("requestScreen"));
    if (desktop >= 0) {
        std::vector<MenuItem>& sub = menu[desktop].subMenu;
        sub.push_back(entry("观察模式", "observe", "toggleObserverMode"));
        if (mobileDevice) {
            sub.push_back(entry("旋转屏幕", "rotate", "rotateScreen"));
            sub.push_back(entry("打开键盘", "keyboard", "toggleSoftKeyboard"));
        }
        sub.push_back(entry("触摸模式", "touch", "toggleMouseMode", "mouse"));
        sub.push_back(entry("远程声音", "sound_on", "toggleRemoteAudio"));
        sub.push_back(entry("本地声音", "mic_on", "toggleMicrophone"));
        sub.push_back(entry("FPS", "fps", "showVideoFpsMenu"));
        sub.push_back(entry("分辨率", "resolution", "showVideoSizeMenu"));
        sub.push_back(entry("停止视频", "stop", "stopRemoteScreen"));
    }
    const int camera = menuIndexOf(menu, QStringLiteral("requestCamera"));
    if (camera >= 0) {
        std::vector<MenuItem>& sub = menu[camera].subMenu;
        sub.push_back(entry("切换摄像头", "switch_camera", "switchRemoteCamera"));
        sub.push_back(entry("远程声音", "sound_on", "toggleRemoteAudio"));
        sub.push_back(entry("本地声音", "mic_on", "toggleMicrophone"));
        sub.push_back(entry("停止视频", "stop", "stopRemoteCamera"));
    }
}

void addRemoteOsMenuItems(Menu& menu, const std::string& peerPlatform) {
    if (peerPlatform == "linux" || peerPlatform == "windows") {
        // Each goes in at the seventh place, so they read 锁屏, 重启, 关机.
        const auto at = [&menu] { return menu.begin() + std::min<size_t>(6, menu.size()); };
        // at() is worked out anew for each insert, because inserting invalidates earlier
        // iterators. With eleven entries, 关机 lands at 6 and is pushed to 7 and then 8 by the next
        // two. The std::min keeps the position inside a shorter menu.
        menu.insert(at(), entry("关机", "power", "powerDown"));
        menu.insert(at(), entry("重启", "reboot", "reboot"));
        menu.insert(at(), entry("锁屏", "lock", "lockScreen"));
        return;
    }
    if (peerPlatform == "android") {
        const int desktop = menuIndexOf(menu, QStringLiteral("requestScreen"));
        if (desktop < 0) {
            return;
        }
        std::vector<MenuItem>& sub = menu[desktop].subMenu;
        sub.push_back(entry("返回", "back", "sendAndroidBack"));
        sub.push_back(entry("桌面", "home", "sendAndroidHome"));
        sub.push_back(entry("任务列表", "recents", "sendAndroidRecents"));
    }
}

// Searches the top level only, not the sub-menus, and returns the first match. Callers must test
// for -1 before they index with it.
int menuIndexOf(const Menu& menu, const QString& action) {
    for (size_t i = 0; i < menu.size(); ++i) {
        if (menu[i].action == action) {
            return int(i);
        }
    }
    return -1;
}

// Sub-menus are left out; the panel model calls this again for the selected entry's subMenu.
QVariantList menuForView(const Menu& menu) {
    QVariantList list;
    for (const MenuItem& item : menu) {
        list.append(QVariantMap{{QStringLiteral("label"), item.label},
                                {QStringLiteral("icon"), item.icon},
                                {QStringLiteral("selectedIcon"), item.selectedIcon},
                                {QStringLiteral("action"), item.action}});
    }
    return list;
}

}  // namespace app
