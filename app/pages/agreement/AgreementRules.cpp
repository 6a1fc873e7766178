/*
 * Picks the title by exact, case-sensitive comparison, so "User" gets an empty title.
 */
#include "app/pages/agreement/AgreementRules.h"

namespace app {

QString agreementTitle(const QString& type) {
    if (type == QLatin1String("user")) {
        return QStringLiteral("用户协议");
    }
    if (type == QLatin1String("privacy")) {
        return QStringLiteral("隐私政策");
    }
    return {};
}

}  // namespace app
