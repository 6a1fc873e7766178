// The controller of "/edit-password": the current and the new password as typed, whether both
// are hidden, and the change request.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class AppController;
class Notifier;
class Router;

class EditPasswordController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /edit-password route")
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY
                   currentPasswordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
public:
    static constexpr const char* kRoute = "/edit-password";

    EditPasswordController(AppController& appController, ApiClient& api, Notifier& notifier,
                           Router& router);

    // Each opening starts with empty fields, both hidden.
    void onStart() override;

    const QString& currentPassword() const { return currentPassword_; }
    const QString& newPassword() const { return newPassword_; }
    bool obscured() const { return obscured_; }
    void setCurrentPassword(const QString& text);
    void setNewPassword(const QString& text);

    // Either field's eye button: shows or hides both fields together.
    Q_INVOKABLE void toggleObscured();
    // "完成"; a tap while a change is under way is ignored.
    Q_INVOKABLE void submit();

    // Checks the new password (1 to 40 characters; otherwise a notice and the field is emptied)
    // and sends the change. On success: "修改成功!" and the page closes. A rejection leaves the
    // page as it is: the client has shown the server's message.
    QCoro::Task<> submitChange();

signals:
    void currentPasswordChanged();
    void newPasswordChanged();
    void obscuredChanged();

private:
    AppController& appController_;
    ApiClient& api_;
    Notifier& notifier_;
    Router& router_;
    QString currentPassword_;
    QString newPassword_;
    bool obscured_ = true;
    bool submitting_ = false;
};

}  // namespace app
