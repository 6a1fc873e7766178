// The feedback page's checks and how it reads the server's answer.
#pragma once

#include <QString>
#include <optional>

#include "app/core/json/Json.h"

namespace app {

// Only the exactly empty text is missing; blanks count as a report.
bool isFeedbackMissing(const QString& content);

// A report counts as received only when the answer's "code" is 0.
bool isFeedbackAccepted(const std::optional<Json>& answer);

}  // namespace app
