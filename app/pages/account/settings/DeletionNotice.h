// The notice shown once the server has answered an account deletion.
#pragma once

#include <QString>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

struct DeletionNotice {
    QString title;
    QString text;

    bool operator==(const DeletionNotice&) const = default;
};

// "操作成功" when the answer's "code" is 0, "失败" for any other or no code; the text is the
// answer's "msg", empty when it has none.
DeletionNotice deletionNoticeFor(const Json& answer);

}  // namespace app
