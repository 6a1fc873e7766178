// The rows of the use-record list: the action names, the two devices and the time.
#include <gtest/gtest.h>

#include "app/pages/records/UseRecordRules.h"
#include "app/session/menu/SessionMenu.h"

namespace {

const QDateTime kNow(QDate(2025, 6, 15), QTime(12, 0, 0), Qt::LocalTime);

TEST(UseRecordRules, ActionNames) {
    const std::vector<std::pair<std::optional<std::string>, QString>> cases{
        {"chat", "消息"},
        {"fileTransferList", "文件传输列表"},
        {"fileExplorer", "文件管理器"},
        {"requestScreen", "远程桌面"},
        {"requestCamera", "远程摄像头"},
        {"requestShell", "远程命令行"},
        {"sendScreen", "发送桌面"},
        {"sendCamera", "发送摄像头"},
        {"setPermission", "设置权限"},
        {"showMainMenuLabel", "菜单标签"},
        {"requestPowerDown", "远程关机"},
        {"requestReboot", "远程重启"},
        {"requestCtrlAltDel", "远程CtrlAltDel"},
        {"requestLockScreen", "远程锁屏"},
        // The keys the control panel's menu records for these entries.
        {"powerDown", "远程关机"},
        {"reboot", "远程重启"},
        {"lockScreen", "远程锁屏"},
        {"requestHome", "显示首屏"},
        {"somethingNew", "其他"},
        {"Chat", "其他"},
        {"", "其他"},
        {std::nullopt, "其他"},
    };
    for (const auto& [module, name] : cases) {
        SCOPED_TRACE(module.value_or("absent"));
        EXPECT_EQ(app::moduleName(module), name);
    }
}

TEST(UseRecordRules, EveryEntryOfTheMenuHasItsOwnName) {
    // What a session's menu can record, on both sides and with a desktop peer's system entries.
    for (const bool controlling : {true, false}) {
        app::Menu menu = app::buildMainMenu(controlling);
        app::addRemoteOsMenuItems(menu, "linux");
        for (const app::MenuItem& item : menu) {
            SCOPED_TRACE(item.action.toStdString());
            EXPECT_NE(app::moduleName(item.action.toStdString()), "其他");
        }
    }
}

TEST(UseRecordRules, TheRowNamesBothDevicesAndHowLongAgo) {
    app::UseRecord record;
    record.module = "requestShell";
    record.fromConnId = "111222333";
    record.toConnId = "444555666";
    record.createdAt = kNow.addSecs(-5 * 60).toString("yyyy-MM-dd HH:mm:ss").toStdString();
    app::UseRecordItem item = app::useRecordItem(record, kNow);
    EXPECT_EQ(item.module, "远程命令行");
    EXPECT_EQ(item.subtitle(), "from: 111222333 to 444555666");
    EXPECT_EQ(item.createdAt, "5 分钟前");
    EXPECT_EQ(item.toVariantMap().value("subtitle").toString(), item.subtitle());

    // Absent IDs are written "null"; an absent or unreadable time shows nothing.
    app::UseRecord bare;
    item = app::useRecordItem(bare, kNow);
    EXPECT_EQ(item.module, "其他");
    EXPECT_EQ(item.subtitle(), "from: null to null");
    EXPECT_EQ(item.createdAt, "");
    bare.createdAt = "0000-00-00";
    EXPECT_EQ(app::useRecordItem(bare, kNow).createdAt, "");
}

}  // namespace
