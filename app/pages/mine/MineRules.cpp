/*
 * Derives the header name and the menu card purely from the login state passed in, so both follow
 * a changed user without stored state.
 */
#include "app/pages/mine/MineRules.h"

namespace app {

QString mineDisplayName(bool loggedIn, const LoginUser& user) {
    if (!loggedIn) {
        return QStringLiteral("未登录（点击登录）");
    }
    if (user.nickName) {
        return QString::fromStdString(*user.nickName);
    }
    // A uid of "abcdefghij" shows as "abcdefgh", and a missing uid gives an empty name.
    return QString::fromStdString(user.uid.value_or(std::string())).left(8);
}

std::vector<MineMenuEntry> mineMenuEntries(const LoginUser& user) {
    std::vector<MineMenuEntry> entries{
        {QStringLiteral("使用记录"), QStringLiteral("/use-records")},
        {QStringLiteral("使用帮助"), QStringLiteral("/customer-service")},
        {QStringLiteral("问题反馈"), QStringLiteral("/feedback")},
        {QStringLiteral("关于我们"), QStringLiteral("/about-us")},
        {QStringLiteral("使用协议"), QStringLiteral("/agreement?type=user")},
    };
    // A missing flag counts like 0; any other value adds the entry last.
    if (user.isAdmin && *user.isAdmin != 0) {
        entries.push_back({QStringLiteral("管理员"), QStringLiteral("/admin")});
    }
    return entries;
}

}  // namespace app
