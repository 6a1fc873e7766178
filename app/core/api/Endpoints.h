// Every request the app sends to the account server: one operation per request. Each builds its
// parameters, sends them through ApiClient and returns the answer envelope (or nothing when the
// request failed); the few with a filter say so.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "app/core/api/ApiClient.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/models/RecordModels.h"

namespace app::api {

using Answer = QCoro::Task<std::optional<Json>>;

// Account
Answer captcha(ApiClient& client);
Answer login(ApiClient& client, QString username, QString password, QString captcha,
             QString captchaId);
Answer registerAccount(ApiClient& client, QString username, QString password, QString smsCode,
                       QString smsCodeId);
Answer forgetPassword(ApiClient& client, QString username, QString password, QString smsCode,
                      QString smsCodeId);
Answer getSmsCodeId(ApiClient& client, QString username, QString areaCode);
// Sent without the session (no token, no answer hook): its failure is the caller's.
QCoro::Task<BareAnswer> appRegister(ApiClient& client, QString account, QString password,
                                    QString areaCode);
Answer getUserInfo(ApiClient& client);
// The envelope only when "code" is 0.
Answer changePassword(ApiClient& client, QString username, QString password, QString newPassword);
// The envelope only when "code" is 200.
Answer changeNickname(ApiClient& client, QString newNickName);
Answer deleteUser(ApiClient& client);

// Information
Answer checkAppVersion(ApiClient& client, QString appName, QString packageName, QString versionName,
                       QString versionCode, QString os);
Answer getPolicy(ApiClient& client);
Answer getCommonQuestions(ApiClient& client);
Answer createFeedback(ApiClient& client, QString content, QString email, QString phone);
// The first fileLength bytes of the file at filePath, named fileName in the form.
Answer uploadLog(ApiClient& client, QString connId, QString fileName, QString filePath,
                 qint64 fileLength);

// Devices
Answer createDevice(ApiClient& client, DeviceRecord device);
Answer updateDevice(ApiClient& client, DeviceRecord device);
Answer getMyDeviceList(ApiClient& client);
// The account entry made from a device record: "role" is "calling" or "called".
Answer createMyDevice(ApiClient& client, DeviceRecord device, QString role);
Answer updateMyDevice(ApiClient& client, std::int64_t id, QString name, QString cryptConnPwd);
Answer deleteMyDevice(ApiClient& client, std::int64_t id);
Answer findMyDevice(ApiClient& client, std::int64_t id);

// Use records
Answer createUseRecord(ApiClient& client, UseRecord record);
Answer getUseRecordList(ApiClient& client);

// The account entry that createMyDevice sends.
MyDeviceEntry myDeviceEntryFor(const DeviceRecord& device, const QString& role);

}  // namespace app::api
