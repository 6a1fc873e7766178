// The phone-number rules of the account pages: which numbers the app accepts and the area codes
// the user can pick from. Shared by the login and the registration page.
#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

namespace app {

// One entry of the area-code list: the dialling prefix without "+", the region's English and
// Chinese names.
struct AreaCode {
    QString prefix;
    QString en;
    QString cn;

    bool operator==(const AreaCode&) const = default;
};

// The area codes the user can pick from, in display order. Mainland China only.
std::vector<AreaCode> areaCodes();

// The list for the views: one map per entry with the keys "prefix", "en" and "cn".
QVariantList areaCodesForView();

// True when the whole text is exactly 8 or exactly 11 decimal digits (ASCII 0-9). Nothing else
// passes: no sign, no blanks, no trailing line break.
bool isValidPhone(const QString& text);

}  // namespace app
