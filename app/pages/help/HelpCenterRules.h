// The rules of the help centre: what the server's answer gives, how many questions show, how a
// new set is drawn and how one question reaches its page.
#pragma once

#include <QRandomGenerator>
#include <QString>
#include <optional>
#include <vector>

#include "app/core/json/Json.h"

namespace app {

struct FaqQuestion {
    QString title;    // empty when absent
    QString content;  // empty when absent
    bool operator==(const FaqQuestion&) const = default;
};

// "data" → "commonQuestions" (every object in it, in the server's order) and "data" → "url".
struct CommonQuestionsAnswer {
    std::vector<FaqQuestion> questions;
    std::optional<QString> url;
};
CommonQuestionsAnswer readCommonQuestions(const Json& envelope);

// The server's address is taken only when it is a web address (http or https).
QString nextHelpAddress(const QString& current, const std::optional<QString>& offered);

// The web site followed by "/docs".
QString defaultHelpAddress(const QString& webSite);

// At most 4 questions show.
int shownQuestionCount(int questionCount);

// A uniformly random new order of all questions.
void shuffleQuestions(std::vector<FaqQuestion>& questions, QRandomGenerator& random);

// "/common-problem" with "title" and "content", each encoded as a query component.
QString commonProblemLink(const FaqQuestion& question);

}  // namespace app
