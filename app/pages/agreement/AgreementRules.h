// The agreement page's title by the agreement type.
#pragma once

#include <QString>

namespace app {

// "用户协议" for "user", "隐私政策" for "privacy", empty for any other type.
QString agreementTitle(const QString& type);

}  // namespace app
