// What the Mine page shows for a user: the header's name and the entries of its card.
#pragma once

#include <QString>
#include <vector>

#include "app/core/models/AccountModels.h"

namespace app {

struct MineMenuEntry {
    QString label;
    QString route;  // a route name, possibly with a query ("/agreement?type=user")
};

// The nickname; without one the first 8 characters of the uid; signed out "未登录（点击登录）".
QString mineDisplayName(bool loggedIn, const LoginUser& user);

// The entries of "常用功能" in order; "管理员" only for a user marked as administrator.
std::vector<MineMenuEntry> mineMenuEntries(const LoginUser& user);

}  // namespace app
