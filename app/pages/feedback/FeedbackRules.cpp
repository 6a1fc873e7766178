/*
 * Decides whether a report has text to send and whether the server's answer counts as success.
 */
#include "app/pages/feedback/FeedbackRules.h"

namespace app {

bool isFeedbackMissing(const QString& content) {
    return content.isEmpty();
}

bool isFeedbackAccepted(const std::optional<Json>& answer) {
    if (!answer) {
        return false;
    }
    const auto code = answer->find("code");
    // The type is checked too: a "code" of "0" as text is refused.
    return code != answer->end() && code->is_number_integer() && *code == 0;
}

}  // namespace app
