#include "app/pages/account/login/PhoneRules.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace app {

std::vector<AreaCode> areaCodes() {
    return {{QStringLiteral("86"), QStringLiteral("China"), QStringLiteral("中国大陆")}};
}

QVariantList areaCodesForView() {
    QVariantList list;
    for (const AreaCode& code : areaCodes()) {
        list.append(QVariantMap{{QStringLiteral("prefix"), code.prefix},
                                {QStringLiteral("en"), code.en},
                                {QStringLiteral("cn"), code.cn}});
    }
    return list;
}

bool isValidPhone(const QString& text) {
    // Anchored over the whole text: a "^...$" pattern would also accept a final line break,
    // because "$" matches just before it.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{8}|[0-9]{11}")));
    return pattern.match(text).hasMatch();
}

}  // namespace app
