// What the account pages show for the signed-in user and which entries they accept. Pure rules,
// kept apart from the controllers so they can be checked on their own.
#pragma once

#include <QString>

#include "app/core/models/AccountModels.h"

namespace app {

// The longest nickname or new password the pages accept, in characters.
inline constexpr int kMaxAccountEntryLength = 40;

// The account name (the phone number), or "--" when the user has none.
QString shownUserName(const LoginUser& user);

// The nickname; without one, the first 8 characters of the user's ID (all of it when shorter);
// "--" when the user has neither.
QString shownNickname(const LoginUser& user);

// A nickname or new password is sent only when it has 1 to 40 characters. The password page's
// hint speaks of 6, but the server decides on anything shorter.
bool isAcceptableEntry(const QString& text);

}  // namespace app
