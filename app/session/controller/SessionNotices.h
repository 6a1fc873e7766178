// The notices (title and text) that session set-up shows the user.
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

}  // namespace app::session_notices
