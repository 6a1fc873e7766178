/*
 * Turns the server's answer to a deletion into the title and text of a notice.
 */
#include "app/pages/account/settings/DeletionNotice.h"

#include "app/core/json/JsonFields.h"

namespace app {

DeletionNotice deletionNoticeFor(const Json& answer) {
    const auto code = answer.find("code");
    // The type is tested first because get() throws on a text; a "0" in quotes thus counts as a
    // failure.
    const bool succeeded =
        code != answer.end() && code->is_number_integer() && code->get<std::int64_t>() == 0;
    const QString text = textField(answer, "msg").value_or(QString());
    return {succeeded ? QStringLiteral("操作成功") : QStringLiteral("失败"), text};
}

}  // namespace app
