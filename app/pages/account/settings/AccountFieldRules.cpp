/*
 * Picks the account texts to show, with fallbacks for absent values, and checks the length of new
 * entries.
 */
#include "app/pages/account/settings/AccountFieldRules.h"

namespace app {

namespace {

const QString kNone = QStringLiteral("--");
constexpr int kShownUidLength = 8;

}  // namespace

QString shownUserName(const LoginUser& user) {
    return user.userName ? QString::fromStdString(*user.userName) : kNone;
}

QString shownNickname(const LoginUser& user) {
    // Only an absent nickname falls through to the ID; one that is present but empty is shown as
    // empty.
    if (user.nickName) {
        return QString::fromStdString(*user.nickName);
    }
    if (user.uid) {
        return QString::fromStdString(*user.uid).left(kShownUidLength);
    }
    return kNone;
}

bool isAcceptableEntry(const QString& text) {
    // size() counts UTF-16 units, so an emoji outside the basic plane takes two of the 40.
    return !text.isEmpty() && text.size() <= kMaxAccountEntryLength;
}

}  // namespace app
