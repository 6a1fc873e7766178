/*
 * Loads the common questions when the page starts, shows the first few and opens the online help
 * address. The whole list stays in questions_, and shownQuestions() builds its result from the
 * front of it, so reordering the list is what changes the set on show. refresh() follows each
 * change, as both properties notify through refreshed.
 */
#include "app/pages/help/HelpCenterController.h"

#include <QPointer>
#include <QVariantMap>

#include "app/core/api/Endpoints.h"
#include "app/core/platform/OpenWebAddress.h"

namespace app {

HelpCenterController::HelpCenterController(ApiClient& api, telmora::Messenger* messenger,
                                           QString defaultAddress, QRandomGenerator random,
                                           QObject* parent)
    : Controller(parent),
      api_(api),
      messenger_(messenger),
      helpAddress_(std::move(defaultAddress)),
      random_(random) {}

void HelpCenterController::onStart() {
    loadCommonQuestions();
}

QVariantList HelpCenterController::shownQuestions() const {
    QVariantList shown;
    const int count = shownQuestionCount(int(questions_.size()));
    for (int i = 0; i < count; ++i) {
        const FaqQuestion& question = questions_[i];
        shown.append(QVariantMap{{QStringLiteral("title"), question.title},
                                 {QStringLiteral("content"), question.content},
                                 {QStringLiteral("route"), commonProblemLink(question)}});
    }
    return shown;
}

QCoro::Task<> HelpCenterController::loadCommonQuestions() {
    QPointer<HelpCenterController> self(this);
    auto request = api::getCommonQuestions(api_);
    const std::optional<Json> answer = co_await std::move(request);
    // Without an answer the list and the default address stay as they were.
    if (!self || !answer) {
        co_return;
    }
    CommonQuestionsAnswer read = readCommonQuestions(*answer);
    // Questions are added to those already held, not put in their place.
    for (FaqQuestion& question : read.questions) {
        questions_.push_back(std::move(question));
    }
    helpAddress_ = nextHelpAddress(helpAddress_, read.url);
    refresh();
}

void HelpCenterController::reshuffle() {
    if (questions_.empty()) {
        return;
    }
    // The generator is a member, so its state moves on and a further call draws a new order
    // instead of repeating the last one.
    shuffleQuestions(questions_, random_);
    refresh();
}

void HelpCenterController::openOnlineHelp() {
    openWebAddress(messenger_, helpAddress_);
}

}  // namespace app
