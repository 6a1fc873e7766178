// The controller of "/setting": the signed-in account as the page shows it, sign-out and the
// deletion of the account.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class AppController;
class Notifier;

class AccountSettingsController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /setting route")
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QString nickName READ nickName NOTIFY accountChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
public:
    AccountSettingsController(AppController& appController, ApiClient& api, Notifier& notifier);

    // The shown account name and nickname; they follow every change of the signed-in user.
    QString userName() const;
    QString nickName() const;
    bool deleting() const { return deleting_; }

    // "确认" in the sign-out dialog.
    Q_INVOKABLE void logout();
    // "确定" in the deletion dialog; a tap while a deletion is under way is ignored.
    Q_INVOKABLE void confirmDeletion();

    // Deletes the account on the server. Without an answer nothing changes (the dialog stays open,
    // the user stays signed in). With an answer: its notice, the dialog closes, the user is signed
    // out and the Mine page's account is refreshed. The sign-out follows the server, so it happens
    // even when this page was closed while the request was under way.
    QCoro::Task<> deleteAccount();

signals:
    void accountChanged();
    void deletingChanged();
    // The deletion has an answer: the dialog closes.
    void deletionFinished();

private:
    void setDeleting(bool deleting);

    AppController& appController_;
    ApiClient& api_;
    Notifier& notifier_;
    bool deleting_ = false;
};

}  // namespace app
