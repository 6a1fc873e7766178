// The Mine page's controller: the account record of the signed-in user, refreshed from the server.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QVariantMap>
#include <optional>

#include "app/core/models/AccountModels.h"
#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class AppController;

class MineController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /my route and the home page")
    Q_PROPERTY(QVariantMap account READ accountMap NOTIFY accountChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY userChanged)
public:
    MineController(AppController& appController, ApiClient& api);

    void onStart() override;

    // Fetches the account record. It is taken (shown, and its role stored with the login) only
    // when the answer is a success with a record and the user is still signed in with the token
    // the request went out with: a late answer must not bring back a login that is gone.
    QCoro::Task<> refreshUserInfo();

    const std::optional<UserInfoResponse>& accountAnswer() const { return accountAnswer_; }
    QVariantMap accountMap() const;
    // The header's name and the card's entries ({label, route}), following the app state.
    QString displayName() const;
    QVariantList menuEntries() const;

signals:
    void accountChanged();
    void userChanged();

private:
    std::optional<std::string> currentToken() const;

    AppController& appController_;
    ApiClient& api_;
    std::optional<UserInfoResponse> accountAnswer_;
};

}  // namespace app
