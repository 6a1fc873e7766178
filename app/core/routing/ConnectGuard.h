// The connect button's guard: only a signed-in user starts a remote session.
#pragma once

#include <QString>
#include <functional>

namespace app {

class AppController;
class Notifier;
class Router;

// Starts the connection when the user is signed in; otherwise shows the notice "登录后才能连接"
// and opens "/login" on top of the current page.
void connectIfLoggedIn(const AppController& appController, Notifier& notifier, Router& router,
                       const QString& deviceId, const QString& password,
                       const std::function<void(const QString&, const QString&)>& connectToDevice);

}  // namespace app
