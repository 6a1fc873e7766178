/*
 * Holds the text and contact details of a feedback report and sends them to the server. The
 * setters signal only a real change. submit() starts the coroutine submitFeedback, which checks
 * the text, waits for the answer and then either leaves the page through the router or stays on it
 * with a failure toast.
 */
#include "app/pages/feedback/FeedbackController.h"

#include <QPointer>

#include "app/core/api/Endpoints.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/pages/feedback/FeedbackRules.h"

namespace app {

FeedbackController::FeedbackController(ApiClient& api, Notifier& notifier, Router& router,
                                       QObject* parent)
    : Controller(parent), api_(api), notifier_(notifier), router_(router) {}

void FeedbackController::setContent(const QString& text) {
    const QString limited = text.left(kMaxContentLength);
    if (limited != content_) {
        content_ = limited;
        emit contentChanged();
    }
}

void FeedbackController::setEmail(const QString& text) {
    if (text != email_) {
        email_ = text;
        emit emailChanged();
    }
}

void FeedbackController::setPhone(const QString& text) {
    if (text != phone_) {
        phone_ = text;
        emit phoneChanged();
    }
}

void FeedbackController::submit() {
    submitFeedback();
}

QCoro::Task<> FeedbackController::submitFeedback() {
    if (isFeedbackMissing(content_)) {
        notifier_.showInfoToast(QStringLiteral("请填写意见反馈"));
        co_return;
    }
    // The controller can be destroyed while the request is under way, so this guard is tested
    // after the wait, before any member is used again.
    QPointer<FeedbackController> self(this);
    auto request = api::createFeedback(api_, content_, email_, phone_);
    const std::optional<Json> answer = co_await std::move(request);
    if (!self) {
        co_return;
    }
    if (!isFeedbackAccepted(answer)) {
        notifier_.showInfoToast(QStringLiteral("提交失败"));
        co_return;
    }
    notifier_.showResultToast(QStringLiteral("提交成功"));
    router_.back();
}

}  // namespace app
