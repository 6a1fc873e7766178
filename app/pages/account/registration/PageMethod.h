// The two modes of the registration page: a new account, or a new password for an existing one.
#pragma once

#include <QString>
#include <QVariantMap>

namespace app {

enum class PageMethod { registry, forgetpassword };

// The mode the route parameters ask for: the key "type" with any value (the empty text too)
// selects password retrieval; only its absence selects registration.
PageMethod pageMethodFor(const QVariantMap& routeParams);

// "PageMethod.registry" or "PageMethod.forgetpassword".
QString pageMethodText(PageMethod method);

// The page title: "注册账号" or "找回密码".
QString pageTitle(PageMethod method);

}  // namespace app
