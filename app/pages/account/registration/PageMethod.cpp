/*
 * Derives the registration page's mode from its route parameters and the texts that depend on that
 * mode.
 */
#include "app/pages/account/registration/PageMethod.h"

namespace app {

PageMethod pageMethodFor(const QVariantMap& routeParams) {
    return routeParams.contains(QStringLiteral("type")) ? PageMethod::forgetpassword
                                                        : PageMethod::registry;
}

QString pageMethodText(PageMethod method) {
    switch (method) {
        case PageMethod::registry:
            return QStringLiteral("PageMethod.registry");
        case PageMethod::forgetpassword:
            return QStringLiteral("PageMethod.forgetpassword");
    }
    // Reached only by a value outside the two enumerators. The switch has no default label, so the
    // compiler can warn when a new mode is missing.
    return {};
}

QString pageTitle(PageMethod method) {
    return method == PageMethod::forgetpassword ? QStringLiteral("找回密码")
                                                : QStringLiteral("注册账号");
}

}  // namespace app
