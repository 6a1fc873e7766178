// The control panel's function menu: what each side's menu holds, and what its entries send,
// through the menu of a session between two devices.
#include <gtest/gtest.h>

#include <QTest>

#include "app/session/menu/MenuActions.h"
#include "app/session/menu/SessionMenu.h"
#include "tests/session/commands/control_session_fixture.h"

namespace {

using app::Json;
using app::MenuActions;
using app::SessionController;
using tmtest::waitUntil;
using namespace tmtest::two_devices;

// Reads one level and keeps its order, so a comparison checks wording, order and count together.
// Sub menus are not descended into; pass an entry's subMenu to check them.
std::vector<std::string> labels(const app::Menu& menu) {
    std::vector<std::string> out;
    for (const app::MenuItem& item : menu) {
        out.push_back(item.label.toStdString());
    }
    return out;
}

// The flag of buildMainMenu picks the side: true gives the 11 entries of the controlling side,
// false the 5 of the controlled one.
TEST(SessionMenu, MainMenuPerRoleAndPeerPlatform) {
    EXPECT_EQ(
        labels(app::buildMainMenu(false)),
        (std::vector<std::string>{"显示首屏", "消息", "快捷发送文件", "权限设置", "隐藏标签"}));
    app::Menu menu = app::buildMainMenu(true);
    EXPECT_EQ(menu.size(), 11u);
    // Windows adds three entries in the middle, not at the end: 锁屏, 重启 and 关机 land at 6 to 8,
    // right after 文件管理器 at 5, making 11 + 3 = 14. Whatever stood at 6 or later moves up by three,
    // so a fixed index is good for the first six entries only.
    app::addRemoteOsMenuItems(menu, "windows");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"显示首屏", "远程桌面", "远程摄像头", "消息",
                                                      "快捷发送文件", "文件管理器", "锁屏", "重启",
                                                      "关机", "远程终端", "发送本地桌面",
                                                      "本地摄像头", "权限设置", "隐藏标签"}));
    app::Menu mac = app::buildMainMenu(true);
    app::addRemoteOsMenuItems(mac, "macos");
    EXPECT_EQ(mac.size(), 11u);
}

TEST(SessionMenu, SubMenusOfTheRemoteDesktopAndCamera) {
    app::Menu menu = app::buildMainMenu(true);
    // The second argument selects the phone variant of the desktop's sub menu. With false, index 1
    // is 触摸模式; with true, it is 旋转屏幕, followed by 打开键盘.
    app::buildSubMenus(menu, false);
    EXPECT_EQ(labels(menu[1].subMenu),
              (std::vector<std::string>{"观察模式", "触摸模式", "远程声音", "本地声音", "FPS",
                                        "分辨率", "停止视频"}));
    EXPECT_EQ(labels(menu[2].subMenu),
              (std::vector<std::string>{"切换摄像头", "远程声音", "本地声音", "停止视频"}));
    app::Menu phone = app::buildMainMenu(true);
    app::buildSubMenus(phone, true);
    EXPECT_EQ(phone[1].subMenu[1].label, "旋转屏幕");
    EXPECT_EQ(phone[1].subMenu[2].label, "打开键盘");
    // Unlike Windows, Android extends the sub menu of 远程桌面: its three keys come last there, which
    // is why the check counts back from the end.
    app::addRemoteOsMenuItems(phone, "android");
    const std::vector<std::string> sub = labels(phone[1].subMenu);
    EXPECT_EQ(std::vector<std::string>(sub.end() - 3, sub.end()),
              (std::vector<std::string>{"返回", "桌面", "任务列表"}));
    // The file manager and the touch mode have an icon of their own when selected.
    EXPECT_NE(menu[5].icon, menu[5].selectedIcon);
    EXPECT_EQ(menu[0].icon, menu[0].selectedIcon);
}

class MenuActionsTest : public tmtest::ControlSessionFixture {
protected:
    // Looks the index up at the time of the call, in the caller's menu. Don't keep the result
    // across a change of the menu: the system entries of a peer shift those behind them.
    int entry(const char* action) {
        return app::menuIndexOf(caller->panel()->menu(), QString::fromUtf8(action));
    }
    // Rebuilds the list from the requests on each call, so it can be polled inside waitUntil. The
    // body is stored as a string and has to be parsed a second time; the order is that of
    // requests(), which the uses of front() and back() rely on.
    std::vector<Json> useRecords() {
        std::vector<Json> records;
        for (const Json& request : requests()) {
            if (request["path"] == "/api/useRecord/createMyUseRecord") {
                records.push_back(Json::parse(request["body"].get<std::string>()));
            }
        }
        return records;
    }
};

TEST_F(MenuActionsTest, EntriesSendTheirCommandsAndAUseRecordNamingBothSides) {
    // Both users are signed in (the same account here); signed out, nothing is recorded.
    caller->menu()->startControlPanel();
    caller->menu()->chooseMenuEntry(0);
    EXPECT_TRUE(caller->panel()->statusPanelVisible());
    // A fixed wait, because there is no event to wait for when nothing should happen: it gives a
    // wrongly sent record time to turn up before the check.
    QTest::qWait(300);
    EXPECT_TRUE(useRecords().empty());
    callerApp->loadLoginUser();
    hostApp->loadLoginUser();
    ASSERT_TRUE(callerApp->loggedIn());
    // Starts the count afresh after the sign-in, so that the totals of 1, 4 and 5 below come from
    // the entries chosen from here on.
    server->state().requests.clear();
    host->menu()->startControlPanel();
    EXPECT_EQ(caller->panel()->menu().size(), 11u);
    EXPECT_EQ(host->panel()->menu().size(), 5u);

    // The main entry has to be chosen first, since chooseSubEntry works on the sub menu of the
    // selected one.
    caller->menu()->chooseMenuEntry(entry("requestScreen"));
    EXPECT_TRUE(caller->panel()->remoteVideoShown());
    // ASSERT and not EXPECT: front() on an empty vector is undefined, so the test has to stop here
    // if the command is missing.
    ASSERT_EQ(sentCmd(*caller, "startScreen").size(), 1u);
    // The data is the entry's action with an underscore in front: requestScreen becomes
    // "_requestScreen".
    EXPECT_EQ(sentCmd(*caller, "startScreen").front()["data"], "_requestScreen");
    // The sub rail of 远程桌面: sound on, then off; the video stops.
    caller->menu()->chooseSubEntry(2);
    // The same index is a toggle: the first choice sent startAudio, this one sends stopAudio.
    // Index 6 is 停止视频.
    caller->menu()->chooseSubEntry(2);
    caller->menu()->chooseSubEntry(6);
    ASSERT_EQ(sentCmd(*caller, "startAudio").size(), 1u);
    ASSERT_EQ(sentCmd(*caller, "stopAudio").size(), 1u);
    EXPECT_EQ(sentCmd(*caller, "stopScreen").front()["data"], "_requestStopScreen");

    // The record arrives asynchronously. One is expected although three sub entries were chosen
    // too: main entries are recorded, these sub entries are not.
    ASSERT_TRUE(waitUntil([&] { return useRecords().size() == 1; }));
    // Has to be a copy: useRecords() returns a temporary, and a reference to its front would
    // dangle after this line.
    const Json record = useRecords().front();
    EXPECT_EQ(record["module"], "requestScreen");
    EXPECT_EQ(record["fromConnId"], kCallerId);
    EXPECT_EQ(record["toConnId"], kHostId);
    EXPECT_EQ(record["note"], "");
    EXPECT_EQ(record["status"], 1);

    // The terminal opens its layer and asks the host for a shell.
    caller->menu()->chooseMenuEntry(entry("requestShell"));
    EXPECT_TRUE(caller->panel()->terminalVisible());
    ASSERT_EQ(sentCmd(*caller, "startShell").size(), 1u);
    EXPECT_EQ(sentCmd(*caller, "startShell").front()["data"], "_requestShell");
    // From now on the terminal's keys go to the host's shell, and its output comes back.
    caller->terminal()->sendKey(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    caller->terminal()->sendKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(sentCmd(*caller, "shell").size(), 2u);
    EXPECT_EQ(sentCmd(*caller, "shell").front()["type"], "shell");
    EXPECT_EQ(sentCmd(*caller, "shell").front()["data"], (Json{{"shell", "l"}}));
    EXPECT_EQ(sentCmd(*caller, "shell").back()["data"], (Json{{"shell", "\r"}}));
    // Plays the host's answer. The last character takes three bytes in UTF-8, so the check also
    // covers text beyond ASCII on its way to the terminal's first line.
    toCaller(command("shell", "terminalInfo", Json{{"info", "$ l\u4e2d"}}));
    EXPECT_EQ(caller->terminal()->lineText(0), QString::fromUtf8("$ l\u4e2d"));

    // The two file entries each open their own layer and close the others.
    caller->menu()->chooseMenuEntry(entry("fileExplorer"));
    EXPECT_TRUE(caller->panel()->fileManagerVisible());
    EXPECT_FALSE(caller->panel()->terminalVisible());
    EXPECT_FALSE(caller->panel()->remoteVideoShown());
    caller->menu()->chooseMenuEntry(entry("fileTransferList"));
    EXPECT_TRUE(caller->panel()->transferListVisible());
    EXPECT_FALSE(caller->panel()->fileManagerVisible());
    // One record from before plus the terminal and the two file entries: 1 + 3 = 4.
    ASSERT_TRUE(waitUntil([&] { return useRecords().size() == 4; }));

    // On the host the controlling side is still "from".
    host->menu()->chooseMenuEntry(app::menuIndexOf(host->panel()->menu(), "chat"));
    EXPECT_FALSE(host->panel()->statusPanelVisible());
    EXPECT_TRUE(host->panel()->chatVisible());
    ASSERT_TRUE(waitUntil([&] { return useRecords().size() == 5; }));
    EXPECT_EQ(useRecords().back()["fromConnId"], kCallerId);
    EXPECT_EQ(useRecords().back()["toConnId"], kHostId);
    EXPECT_EQ(useRecords().back()["module"], "chat");
}

TEST_F(MenuActionsTest, ObserverToggleRenamesItsEntryAndSheetsSendVideoSettings) {
    caller->menu()->startControlPanel();
    caller->menu()->chooseMenuEntry(entry("requestScreen"));
    // Observer mode is on at the start, so the first choice turns it off. The label names the mode
    // now in force, and leaving observer mode sends checkPermission.
    caller->menu()->chooseSubEntry(0);
    EXPECT_FALSE(caller->panel()->observerMode());
    EXPECT_EQ(caller->panel()->menu()[1].subMenu[0].label, "控制模式");
    EXPECT_EQ(sentCmd(*caller, "checkPermission").size(), 1u);
    caller->menu()->chooseSubEntry(0);
    EXPECT_EQ(caller->panel()->menu()[1].subMenu[0].label, "观察模式");
    // Going back to observing needs no permission, so the total stays at 1.
    EXPECT_EQ(sentCmd(*caller, "checkPermission").size(), 1u);
    caller->menu()->chooseSubEntry(1);
    EXPECT_TRUE(caller->panel()->mousePadMode());
    EXPECT_EQ(caller->panel()->menu()[1].subMenu[1].label, "鼠标模式");
    caller->menu()->chooseSubEntry(1);
    // Switching back does not restore the first label: the entry starts as 触摸模式 and then
    // alternates between 鼠标模式 and 触摸屏模式.
    EXPECT_EQ(caller->panel()->menu()[1].subMenu[1].label, "触摸屏模式");

    // The entry only asks for a sheet through this signal. The test then stands in for the sheet
    // and passes the picked value to requestVideoSize, which sends the command.
    QSignalSpy sizeSheet(caller->menu(), &MenuActions::videoSizeSheetRequested);
    caller->menu()->chooseSubEntry(5);
    EXPECT_EQ(sizeSheet.size(), 1);
    caller->menu()->requestVideoSize("1280x720");
    caller->menu()->requestVideoFps("60");
    EXPECT_EQ(sentCmd(*caller, "setVideoSize").front()["data"], (Json{{"videoSize", "1280x720"}}));
    // The rate travels as the string "60"; a JSON number 60 would not compare equal.
    EXPECT_EQ(sentCmd(*caller, "setVideoFPS").front()["data"], (Json{{"videoFPS", "60"}}));
}

TEST_F(MenuActionsTest, PowerAndLockNeedTheConfirmation) {
    caller->menu()->startControlPanel();
    // A Windows peer: its system entries come a second after its device record.
    Json record = Json::object();
    record["connId"] = kHostId;
    record["platform"] = "windows";
    toCaller(
        Json{{"type", "system"}, {"cmd", "remoteDeviceInfo"}, {"data", record}, {"version", "2"}});
    // Growth from 11 to 14 shows that the system entries are in. Before that, there is no
    // powerDown entry to look up.
    ASSERT_TRUE(waitUntil([&] { return caller->panel()->menu().size() == 14; }, 5000));
    EXPECT_EQ(caller->panel()->menu()[6].label, "锁屏");

    QSignalSpy confirmations(caller->menu(), &MenuActions::confirmationRequested);
    caller->menu()->chooseMenuEntry(entry("powerDown"));
    ASSERT_EQ(confirmations.size(), 1);
    // The outer front() is the first emission, the inner one its first argument: the action's
    // name, which confirmMenuAction takes back to carry it out.
    EXPECT_EQ(confirmations.front().front().toString(), "powerDown");
    EXPECT_TRUE(sentCmd(*caller, "powerDown").empty());  // "取消" sends nothing
    caller->menu()->confirmMenuAction("powerDown");
    ASSERT_EQ(sentCmd(*caller, "powerDown").size(), 1u);
    EXPECT_EQ(sentCmd(*caller, "powerDown").front()["data"], "");

    caller->menu()->chooseMenuEntry(entry("lockScreen"));
    // Choosing the entry already brings up the remote video, before the confirmation.
    EXPECT_TRUE(caller->panel()->remoteVideoShown());
    // Confirming sends two things: the key pair, whose down has to come before its up, and the
    // lockScreen command itself.
    caller->menu()->confirmMenuAction("lockScreen");
    const std::vector<Json> keys = sentCmd(*caller, "keyInput");
    ASSERT_EQ(keys.size(), 2u);  // Ctrl+L down and its up
    EXPECT_EQ(keys[0]["data"]["LogicalKey"], "l");
    EXPECT_EQ(keys[0]["data"]["Ctrl"], true);
    EXPECT_EQ(keys[1]["data"]["Type"], "up");
    EXPECT_EQ(sentCmd(*caller, "lockScreen").size(), 1u);
}

TEST_F(MenuActionsTest, SendingTheLocalDesktopStartsItFirstThenAsksThePeerToShowIt) {
    caller->menu()->startControlPanel();
    // Waits until the caller's own host service has started, so that the entry chosen next finds
    // it running.
    tmtest::await(caller->hostService().start(app::HostService::Start::Force));
    caller->menu()->chooseMenuEntry(entry("sendScreen"));
    ASSERT_TRUE(waitUntil([&] { return !sentCmd(*caller, "getScreen").empty(); }));
    EXPECT_EQ(sentCmd(*caller, "getScreen").front()["data"], "_sendScreen");
    // Comparing track ids shows what really goes out: the sender carries the desktop's own track
    // by the time getScreen has been sent.
    EXPECT_EQ(caller->localMedia().videoSenderTrack(),
              caller->localMedia().screenStream()->tracks.front().trackId);
    // startScreen would ask for the peer's desktop, the opposite direction.
    EXPECT_TRUE(sentCmd(*caller, "startScreen").empty());

    // The local camera: this side's camera, never the peer's.
    caller->menu()->chooseMenuEntry(entry("sendCamera"));
    // sentCmd counts from the start of the test, so the camera's request is the second getScreen.
    ASSERT_TRUE(waitUntil([&] { return sentCmd(*caller, "getScreen").size() == 2; }));
    EXPECT_EQ(sentCmd(*caller, "getScreen").back()["data"], "_sendCamera");
    EXPECT_TRUE(sentCmd(*caller, "startCamera").empty());
    // The same sender now carries the camera's track in place of the desktop's.
    EXPECT_EQ(caller->localMedia().videoSenderTrack(),
              caller->localMedia().cameraStream()->tracks.front().trackId);

    // Without a camera nothing is asked of the peer and the user is told.
    media.hasCamera = false;
    caller->menu()->chooseMenuEntry(entry("sendCamera"));
    // Waiting for the message first gives the next check its meaning: the attempt is over by then,
    // and the count of getScreen is still 2.
    ASSERT_TRUE(waitUntil([&] { return snackShown("提示", "无法打开本地摄像头"); }));
    EXPECT_EQ(sentCmd(*caller, "getScreen").size(), 2u);
}

}  // namespace
