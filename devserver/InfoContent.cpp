/*
 * Answers the informational requests from compiled-in texts and one stored upgrade offer. The
 * agreement and the questions are wrapped in a success envelope on each call. setUpgradeOffer
 * fills its input up to a whole record and saves it; checkAppVersion loads that record again for
 * each request and decides whether the asking version gets to see it.
 */
#include "devserver/InfoContent.h"

#include "devserver/ApiEnvelope.h"
#include "devserver/Timestamps.h"

namespace devserver {

namespace {

const char* const kPolicyText =
    "用户服务协议与隐私政策\n\n"
    "欢迎使用本远程桌面服务。在使用本服务前，请您仔细阅读并充分理解本协议的全部内容。"
    "您点击同意或开始使用本服务，即表示您已阅读并同意本协议。\n\n"
    "一、账号\n"
    "1. 您可使用手机号注册账号，并应妥善保管账号与密码。\n"
    "2. 因您个人原因导致账号或密码泄露所造成的损失，由您自行承担。\n\n"
    "二、我们收集的信息\n"
    "1. 账号信息：手机号、昵称。\n"
    "2. 设备信息：设备名称、主机名、操作系统及版本，用于在您的设备列表中显示并建立连接。\n"
    "3. 使用记录：远程功能的使用时间与双方设备 ID，用于您查看自己的使用记录。\n"
    "4. 日志：仅在您主动上传时收集，用于排查问题。\n\n"
    "三、信息的使用与保护\n"
    "我们仅在提供本服务所必需的范围内使用上述信息，不会向第三方出售您的个人信息。"
    "远程连接的画面与文件在双方设备之间传输，我们不保存其内容。\n\n"
    "四、您的权利\n"
    "您可以随时修改昵称与密码，也可以在“设置”中注销账号；注销后您的账号信息、设备列表与使用记录将被"
    "清除。\n\n"
    "五、联系我们\n"
    "如对本协议有任何疑问，请通过“问题反馈”与我们联系。";

struct Question {
    const char* title;
    const char* content;
};

// The answer lists the questions in the order they have here.
constexpr Question kQuestions[] = {
    {"如何连接另一台设备？",
     "在首页输入对方的设备 ID，再输入对方设备上显示的连接密码即可发起连接。"},
    {"设备 ID 和连接密码在哪里查看？",
     "打开应用后，首页上方即显示本机的设备 ID 与连接密码，点击密码旁的按钮可以更换新密码。"},
    {"连接时提示密码错误怎么办？",
     "请确认输入的是对方设备当前显示的密码；对方更换密码后，之前保存的密码将失效。"},
    {"为什么看不到我的其他设备？",
     "请确认各台设备登录的是同一个账号，并且设备已连接网络；设备列表会在连接后自动更新。"},
    {"远程控制时画面卡顿怎么办？",
     "请检查双方的网络状况，关闭占用带宽较大的程序，或在远程菜单中降低画面质量。"},
    {"如何传输文件？",
     "连接成功后，在远程菜单中打开“文件管理器”，即可在两台设备之间上传或下载文件。"},
    {"如何上传日志帮助排查问题？",
     "在“我的”页面进入“关于我们”，点击“上传日志”，应用会上传最近七天的日志。"},
    {"如何注销账号？",
     "在“我的”页面进入“设置”，点击“注销账号”并确认，账号信息将被清除且无法恢复。"},
};

}  // namespace

Json InfoContent::policy() const {
    return success(Json{{"content", kPolicyText}}, QStringLiteral("获取成功"));
}

Json InfoContent::commonQuestions() const {
    Json list = Json::array();
    for (const Question& question : kQuestions) {
        Json item = Json::object();
        item["title"] = question.title;
        item["content"] = question.content;
        list.push_back(std::move(item));
    }
    Json data = Json::object();
    data["commonQuestions"] = std::move(list);
    // A reserved name (RFC 2606): opening it never reaches a real host.
    data["url"] = "https://help.telmora.example/docs";
    return success(std::move(data), QStringLiteral("获取成功"));
}

// Comparing as numbers makes "10" newer than "9" and "9" not newer than "10". If either side is
// not a whole number, any difference counts: offered "1.2" is an upgrade for "1.3", and an empty
// running version is offered every non-empty one.
bool InfoContent::isNewer(const QString& offered, const QString& running) {
    bool offeredIsNumber = false, runningIsNumber = false;
    const qlonglong offeredNumber = offered.toLongLong(&offeredIsNumber);
    const qlonglong runningNumber = running.toLongLong(&runningIsNumber);
    if (offeredIsNumber && runningIsNumber) {
        return offeredNumber > runningNumber;
    }
    return offered != running;
}

Json InfoContent::checkAppVersion(const HttpRequest& request) const {
    const auto offer = m_upgradeOffer.load();
    // Having no offer is an ordinary success with an empty object, the same answer that an
    // up-to-date app gets.
    if (!offer) {
        return success(Json::object(), QStringLiteral("已是最新版本"));
    }
    // Relies on setUpgradeOffer refusing a versionCode that is not a string; get would throw on
    // another type.
    const QString offered = toQString(offer->record["versionCode"].get<std::string>());
    // offerToAll skips the comparison, so even an app already running the offered version receives
    // the record.
    if (!offer->offerToAll &&
        !isNewer(offered, request.queryValue(QStringLiteral("versionCode")))) {
        return success(Json::object(), QStringLiteral("已是最新版本"));
    }
    return success(Json{{"upgradeVersion", offer->record}}, QStringLiteral("发现新版本"));
}

bool InfoContent::setUpgradeOffer(const Json& offer, QString* error) {
    // The order matters: operator[] on a const object must not be used with a missing key, so
    // contains has to come first.
    if (!offer.is_object() || !offer.contains("versionCode") || !offer["versionCode"].is_string()) {
        *error = QStringLiteral("versionCode (text) is required");
        return false;
    }
    const QString now = nowTimestamp();
    Json record = Json::object();
    // The fallback stands in for a missing key only. A key that is present is copied as it is,
    // whatever its type, and an explicit null stays null.
    const auto field = [&offer](const char* key, Json fallback) {
        const auto it = offer.find(key);
        return it == offer.end() ? fallback : *it;
    };
    record["ID"] = 1;
    record["CreatedAt"] = toStd(now);
    record["UpdatedAt"] = toStd(now);
    record["appName"] = field("appName", "telmora_remote");
    record["isDev"] = field("isDev", false);
    record["isForce"] = field("isForce", false);
    record["title"] = field("title", "发现新版本");
    record["content"] = field("content", "修复已知问题，提升连接稳定性。");
    record["os"] = field("os", "linux");
    record["arch"] = field("arch", "x86_64");
    // With only {"versionCode": "120"} given, versionName becomes "120" as well.
    record["versionName"] = field("versionName", offer["versionCode"]);
    record["versionCode"] = offer["versionCode"];
    record["fileName"] = field("fileName", nullptr);
    record["md5"] = field("md5", nullptr);
    record["downloadUrl"] = field("downloadUrl", "https://download.telmora.example/latest");
    // Comparing with true accepts only the JSON boolean: 1 or "true" leave the flag off, and no
    // type makes this throw. The flag is stored beside the record, so it does not appear in the
    // upgradeVersion sent to the app.
    if (!m_upgradeOffer.save(UpgradeOffer{std::move(record), field("offerToAll", false) == true})) {
        *error = QStringLiteral("the offer could not be stored");
        return false;
    }
    return true;
}

}  // namespace devserver
