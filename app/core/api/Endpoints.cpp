/*
 * Maps each operation of the account server to a verb, a path and its parameters, and leaves
 * sending, token and error handling to ApiClient. Most calls return the client's task unchanged,
 * so the caller awaits it and gets the envelope whatever its "code" says. Two calls pass through a
 * filter that also drops envelopes with an unexpected code, and one bypasses the session
 * altogether. Nothing is stored here: keeping a login or a new nickname is left to the caller.
 */
#include "app/core/api/Endpoints.h"

namespace app::api {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

// Goes through ApiClient::request, so the token rule and the answer hook apply to each call made
// with it.
Answer post(ApiClient& client, QString path, Json body) {
    return client.request(QStringLiteral("post"), std::move(path), {}, std::move(body));
}

// The envelope when its "code" is the expected one, otherwise nothing.
Answer onlyWithCode(Answer answer, std::int64_t expected) {
    // The task is taken by value and so lives in this coroutine's frame during the wait. The
    // answer hook has run by the time it resumes, so a code 7 answer may have shown its toast even
    // though the caller gets nothing.
    std::optional<Json> envelope = co_await std::move(answer);
    if (!envelope) {
        co_return std::nullopt;
    }
    const auto code = envelope->find("code");
    // The type is checked before the value is read, so a code sent as the text "0" is refused like
    // a wrong number. The caller cannot tell a refused code from a failed request.
    if (code == envelope->end() || !code->is_number_integer() ||
        code->get<std::int64_t>() != expected) {
        co_return std::nullopt;
    }
    co_return envelope;
}

// Registration and password reset send the same four fields and differ only in their path, so a
// change here affects both.
Json credentials(const QString& username, const QString& password, const QString& smsCode,
                 const QString& smsCodeId) {
    return Json{{"username", text(username)},
                {"password", text(password)},
                {"smsCode", text(smsCode)},
                {"smsCodeId", text(smsCodeId)}};
}

}  // namespace

// Sends "{}" as its body; leaving the argument out would send no body at all.
Answer captcha(ApiClient& client) {
    return post(client, QStringLiteral("/base/captcha"), Json::object());
}

// The envelope comes back unfiltered and the login is not saved here, so the caller has to check
// "code" and store the data. The path is not white-listed, so a token still stored goes along.
Answer login(ApiClient& client, QString username, QString password, QString captcha,
             QString captchaId) {
    return post(client, QStringLiteral("/base/login"),
                Json{{"username", text(username)},
                     {"password", text(password)},
                     {"captcha", text(captcha)},
                     {"captchaId", text(captchaId)}});
}

Answer registerAccount(ApiClient& client, QString username, QString password, QString smsCode,
                       QString smsCodeId) {
    return post(client, QStringLiteral("/register"),
                credentials(username, password, smsCode, smsCodeId));
}

Answer forgetPassword(ApiClient& client, QString username, QString password, QString smsCode,
                      QString smsCodeId) {
    return post(client, QStringLiteral("/register/forgetPassword"),
                credentials(username, password, smsCode, smsCodeId));
}

Answer getSmsCodeId(ApiClient& client, QString username, QString areaCode) {
    return post(client, QStringLiteral("/register/getSmsCodeId"),
                Json{{"username", text(username)}, {"areaCode", text(areaCode)}});
}

// As the answer hook is skipped, a code 7 or 500 shows no toast and leaves the stored login alone.
// The caller reads "code" itself, or the error text when there is no body.
QCoro::Task<BareAnswer> appRegister(ApiClient& client, QString account, QString password,
                                    QString areaCode) {
    return client.requestBare(QStringLiteral("post"), QStringLiteral("app/login/appRegister"),
                              Json{{"account", text(account)},
                                   {"password", text(password)},
                                   {"areaCode", text(areaCode)}});
}

// Has no parameters: the token header is all that this code adds to tell the server whose data is
// wanted.
Answer getUserInfo(ApiClient& client) {
    return client.request(QStringLiteral("get"), QStringLiteral("/user/getUserInfo"));
}

// Success is code 0 here but 200 in changeNickname, so the two expected values must not be merged.
Answer changePassword(ApiClient& client, QString username, QString password, QString newPassword) {
    return onlyWithCode(post(client, QStringLiteral("/user/changePassword"),
                             Json{{"username", text(username)},
                                  {"password", text(password)},
                                  {"newPassword", text(newPassword)}}),
                        0);
}

// The name travels in the query, where apiUrl percent-encodes it, so "A&B" arrives as one value.
// The key is sent exactly as spelled here.
Answer changeNickname(ApiClient& client, QString newNickName) {
    return onlyWithCode(
        client.request(QStringLiteral("get"), QStringLiteral("account/changeUserInfo"),
                       {{QStringLiteral("newNikeName"), newNickName}}),
        200);
}

// Does not remove the stored login itself; that happens only if the answer asks for a reload.
Answer deleteUser(ApiClient& client) {
    return client.request(QStringLiteral("delete"), QStringLiteral("/user/deleteUserByApp"), {},
                          Json::object());
}

// All values are texts in the query, the version code included, so nothing here checks that it is
// a number.
Answer checkAppVersion(ApiClient& client, QString appName, QString packageName, QString versionName,
                       QString versionCode, QString os) {
    return client.request(QStringLiteral("get"), QStringLiteral("/base/checkAppVersion"),
                          {{QStringLiteral("appName"), appName},
                           {QStringLiteral("packageName"), packageName},
                           {QStringLiteral("versionName"), versionName},
                           {QStringLiteral("versionCode"), versionCode},
                           {QStringLiteral("os"), os}});
}

Answer getPolicy(ApiClient& client) {
    return client.request(QStringLiteral("get"), QStringLiteral("/base/GetPolicy"));
}

Answer getCommonQuestions(ApiClient& client) {
    return client.request(QStringLiteral("get"), QStringLiteral("/base/GetCommonQuestions"));
}

Answer createFeedback(ApiClient& client, QString content, QString email, QString phone) {
    return post(client, QStringLiteral("/base/createFeedbackByApp"),
                Json{{"content", text(content)}, {"email", text(email)}, {"phone", text(phone)}});
}

// The length is fixed by the caller: a log that grows meanwhile is sent up to fileLength, and one
// shorter than that is not sent at all.
Answer uploadLog(ApiClient& client, QString connId, QString fileName, QString filePath,
                 qint64 fileLength) {
    return client.upload(QStringLiteral("/base/uploadLogs"),
                         MultipartForm{{{QStringLiteral("connId"), connId}},
                                       QStringLiteral("file"),
                                       fileName,
                                       filePath,
                                       fileLength});
}

Answer createDevice(ApiClient& client, DeviceRecord device) {
    return post(client, QStringLiteral("/base/createDeviceByApp"), writeRecord(device));
}

// Writes the record in the same way as createDevice; only the verb and the path differ.
Answer updateDevice(ApiClient& client, DeviceRecord device) {
    return client.request(QStringLiteral("put"), QStringLiteral("/base/updateDeviceByApp"), {},
                          writeRecord(device));
}

// A GET that carries "{}" as its body, which the client sends with any verb when one is given.
Answer getMyDeviceList(ApiClient& client) {
    return client.request(QStringLiteral("get"), QStringLiteral("/myDevice/getMyDeviceListByApp"),
                          {}, Json::object());
}

// Copies five fields of the device and adds the role; the remaining fields of the entry keep their
// defaults. The role is not checked against its two expected values.
MyDeviceEntry myDeviceEntryFor(const DeviceRecord& device, const QString& role) {
    MyDeviceEntry entry;
    entry.deviceUUID = device.uuid;
    entry.connId = device.connId;
    entry.connPwd = device.connPwd;
    entry.cryptConnPwd = device.cryptConnPwd;
    entry.name = device.name;
    entry.role = role.toStdString();
    return entry;
}

Answer createMyDevice(ApiClient& client, DeviceRecord device, QString role) {
    return post(client, QStringLiteral("/myDevice/createMyDeviceByApp"),
                writeRecord(myDeviceEntryFor(device, role)));
}

// Both texts are sent each time, even when empty, so a caller that changes only one must decide
// what to pass for the other.
Answer updateMyDevice(ApiClient& client, std::int64_t id, QString name, QString cryptConnPwd) {
    return client.request(
        QStringLiteral("put"), QStringLiteral("/myDevice/updateMyDeviceByApp"), {},
        Json{{"ID", id}, {"name", text(name)}, {"cryptConnPwd", text(cryptConnPwd)}});
}

// The id goes in the JSON body as a number, whereas findMyDevice sends it as text in the query.
Answer deleteMyDevice(ApiClient& client, std::int64_t id) {
    return client.request(QStringLiteral("delete"), QStringLiteral("/myDevice/deleteMyDeviceByApp"),
                          {}, Json{{"ID", id}});
}

Answer findMyDevice(ApiClient& client, std::int64_t id) {
    return client.request(QStringLiteral("get"), QStringLiteral("/myDevice/findMyDeviceByApp"),
                          {{QStringLiteral("ID"), QString::number(id)}});
}

Answer createUseRecord(ApiClient& client, UseRecord record) {
    return post(client, QStringLiteral("/useRecord/createMyUseRecord"), writeRecord(record));
}

// Asks for page 1 with 10 entries; there is no parameter for reaching later pages.
Answer getUseRecordList(ApiClient& client) {
    return client.request(QStringLiteral("get"), QStringLiteral("/useRecord/getMyUseRecordList"),
                          {{QStringLiteral("page"), QStringLiteral("1")},
                           {QStringLiteral("pageSize"), QStringLiteral("10")}});
}

}  // namespace app::api
