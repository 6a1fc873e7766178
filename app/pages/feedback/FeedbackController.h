// The controller of "/feedback": the problem text and contact details, and their sending.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class Notifier;
class Router;

class FeedbackController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /feedback route")
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
public:
    static constexpr int kMaxContentLength = 400;

    FeedbackController(ApiClient& api, Notifier& notifier, Router& router,
                       QObject* parent = nullptr);

    const QString& content() const { return content_; }
    const QString& email() const { return email_; }
    const QString& phone() const { return phone_; }
    void setContent(const QString& text);
    void setEmail(const QString& text);
    void setPhone(const QString& text);

    // "提交": starts submitFeedback and returns at once.
    Q_INVOKABLE void submit();

    // An empty problem text shows "请填写意见反馈" and sends nothing. Otherwise the report goes to
    // the server; only an answer with "code" 0 shows "提交成功" and closes the page. Any other
    // outcome shows "提交失败" and leaves the page and its input as they are.
    QCoro::Task<> submitFeedback();

signals:
    void contentChanged();
    void emailChanged();
    void phoneChanged();

private:
    ApiClient& api_;
    Notifier& notifier_;
    Router& router_;
    QString content_;
    QString email_;
    QString phone_;
};

}  // namespace app
