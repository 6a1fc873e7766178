// The texts a session shows the user or sends as a chat line: every notice of the session's parts
// has its one copy here.
#pragma once

#include <QString>

namespace app::session_notices {

inline const QString kTipTitle = QStringLiteral("提示");
inline const QString kConnectFailedTitle = QStringLiteral("连接失败");

// What a host answers in "authFail".
inline const QString kWrongPassword = QStringLiteral("密码错误");
inline const QString kServiceOff = QStringLiteral("受控方未开启服务，请对方开启后重试");
// Another peer's session is being opened right now.
inline const QString kHostBusy = QStringLiteral("受控方正忙，请稍后再试");

// What the host's user sees when someone seems to be guessing the connection password.
inline const QString kGuessingTitle = QStringLiteral("警告提示");
inline const QString kGuessingText =
    QStringLiteral("有人正在多次尝试本设备的连接密码，建议更换连接密码");

inline const QString kTargetOffline = QStringLiteral("目标设备不在线");
inline const QString kConnectionLost = QStringLiteral("连接已经断开");

// Refusals before anything is sent, and the end of a set-up that got no answer.
inline const QString kNoDeviceId = QStringLiteral("请输入设备ID");
inline const QString kOwnDevice = QStringLiteral("不能连接本设备");
inline const QString kSignallingClosed = QStringLiteral("未连接到服务器，请稍后重试");
inline const QString kSetupFailed = QStringLiteral("无法建立连接，请重试");
inline const QString kSetupTimedOut = QStringLiteral("连接超时，请重试");

// The chat line of both sides when the control channel opens.
inline const QString kConnected = QStringLiteral("连接成功");
// What a host answers a command that one of its device permissions keeps off.
inline const QString kPermissionMissing =
    QStringLiteral("远程设备没有打开相应权限，请先让远程设备打开权限");
// The chat line of a host whose system command failed; %1 is the command.
inline const QString kSystemCommandFailed = QStringLiteral("远程设备执行命令失败：%1");
inline const QString kChatReceivedTitle = QStringLiteral("收到消息");
inline const QString kClipboardReceivedTitle = QStringLiteral("收到剪贴板数据");
inline const QString kClipboardReceivedText = QStringLiteral("可以直接粘贴");

// The menu's modes and what cannot be shared.
inline const QString kObserverModeOn = QStringLiteral("当前是观察者模式");
inline const QString kControlModeOn = QStringLiteral("当前是控制模式");
inline const QString kObserverModeBlocksInput =
    QStringLiteral("当前是观察者模式，切换为控制模式才可以控制");
inline const QString kScreenNotSent = QStringLiteral("无法发送本地桌面");
inline const QString kCameraNotOpened = QStringLiteral("无法打开本地摄像头");

}  // namespace app::session_notices
