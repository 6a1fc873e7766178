#include "app/pages/account/settings/DeletionNotice.h"

namespace app {

DeletionNotice deletionNoticeFor(const Json& answer) {
    const auto code = answer.find("code");
    const bool succeeded =
        code != answer.end() && code->is_number_integer() && code->get<std::int64_t>() == 0;
    const auto msg = answer.find("msg");
    const QString text = msg != answer.end() && msg->is_string()
                             ? QString::fromStdString(msg->get<std::string>())
                             : QString();
    return {succeeded ? QStringLiteral("操作成功") : QStringLiteral("失败"), text};
}

}  // namespace app
