#include "app/session/files/view/ConfirmationPrompt.h"

#include <qcoro/qcorosignal.h>

#include "app/core/logging/AppLog.h"

namespace app {

ConfirmationPrompt::ConfirmationPrompt(QObject* parent) : QObject(parent) {}

ConfirmationPrompt::~ConfirmationPrompt() {
    // The waiting flow resumes here and finds its owner gone.
    answer(Answer::Unanswered);
}

QCoro::Task<ConfirmationPrompt::Answer> ConfirmationPrompt::ask(QString title, QString text) {
    if (asking_) {
        co_return Answer::Unanswered;
    }
    asking_ = true;
    answer_.reset();
    AppLog::logger().info("{}", title.toStdString());
    emit requested(title, text);
    // The view may answer at once, inside the request.
    if (!answer_) {
        co_await qCoro(this, &ConfirmationPrompt::settled);
    }
    asking_ = false;
    co_return answer_.value_or(Answer::Unanswered);
}

void ConfirmationPrompt::answer(Answer answer) {
    if (!asking_ || answer_) {
        return;
    }
    answer_ = answer;
    emit settled();
}

}  // namespace app
