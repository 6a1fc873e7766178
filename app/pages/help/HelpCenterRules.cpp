/*
 * Holds the help centre's decisions as functions without state of their own: reading the answer,
 * choosing the address, limiting and shuffling the questions and linking to one of them. Missing
 * parts of the answer give empty results, not an error.
 */
#include "app/pages/help/HelpCenterRules.h"

#include <QUrl>
#include <algorithm>

#include "app/core/json/JsonFields.h"
#include "app/core/platform/OpenWebAddress.h"

namespace app {

CommonQuestionsAnswer readCommonQuestions(const Json& envelope) {
    CommonQuestionsAnswer answer;
    const auto data = envelope.find("data");
    if (data == envelope.end() || !data->is_object()) {
        return answer;
    }
    const auto list = data->find("commonQuestions");
    if (list != data->end() && list->is_array()) {
        for (const Json& item : *list) {
            if (!item.is_object()) {
                continue;
            }
            answer.questions.push_back({textField(item, "title").value_or(QString()),
                                        textField(item, "content").value_or(QString())});
        }
    }
    // Read apart from the questions, so the address counts even when the list is missing or is no
    // array.
    answer.url = textField(*data, "url");
    return answer;
}

QString nextHelpAddress(const QString& current, const std::optional<QString>& offered) {
    return offered && isWebAddress(*offered) ? *offered : current;
}

QString defaultHelpAddress(const QString& webSite) {
    QString site = webSite;
    // Removes every trailing slash, so "site//" becomes "site/docs" and not "site///docs".
    while (site.endsWith(QLatin1Char('/'))) {
        site.chop(1);
    }
    return site + QStringLiteral("/docs");
}

int shownQuestionCount(int questionCount) {
    return std::clamp(questionCount, 0, 4);
}

void shuffleQuestions(std::vector<FaqQuestion>& questions, QRandomGenerator& random) {
    std::shuffle(questions.begin(), questions.end(), random);
}

QString commonProblemLink(const FaqQuestion& question) {
    // One arg() call fills both places in a single pass. With two chained calls, a title "a,b",
    // encoded as "a%2Cb", would have its "%2" taken for the second place.
    return QStringLiteral("/common-problem?title=%1&content=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(question.title)),
             QString::fromLatin1(QUrl::toPercentEncoding(question.content)));
}

}  // namespace app
