// The guard of the account routes: a signed-out user goes to "/login" instead.
#pragma once

#include <QPointer>

#include "app/core/routing/RouteDefinition.h"

namespace app {

class AppController;

class AuthMiddleware : public RouteGuard {
public:
    explicit AuthMiddleware(const AppController* appController) : appController_(appController) {}
    std::optional<QString> redirect(const QString& route) const override;

private:
    QPointer<const AppController> appController_;
};

}  // namespace app
