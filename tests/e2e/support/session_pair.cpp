#include "tests/e2e/support/session_pair.h"

#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/ui_flows.h"

namespace e2e {

namespace {

using nlohmann::json;

const QString kConnected = QStringLiteral("========== connected ===========");
const QString kOnline = QStringLiteral("SignalingState.ConnectionOpen");

// The end of a console output: enough to see what went wrong, short enough to read.
QString tail(const QString& output) {
    constexpr int kKeep = 3000;
    return output.size() > kKeep ? QStringLiteral("...") + output.right(kKeep) : output;
}

}  // namespace

SessionPair::SessionPair(const QString& hostScreen, const QStringList& serverArguments)
    : hostDisplay_(hostScreen),
      server_(QStringList{
                  QStringLiteral("--account"),
                  QStringLiteral("%1:%2").arg(QLatin1String(kPhone), QLatin1String(kPassword))} +
              serverArguments),
      host_(hostDisplay_.display(), QStringLiteral("host")),
      controller_(controllerDisplay_.display(), QStringLiteral("controller")) {}

bool SessionPair::fail(const QString& what, const AppInstance* app) {
    lastError_ = app ? what + QStringLiteral("\n") + tail(app->output()) : what;
    return false;
}

bool SessionPair::start() {
    if (!hostDisplay_.ok() || !controllerDisplay_.ok()) {
        return fail(QStringLiteral("Xvfb did not start"));
    }
    if (!server_.ok()) {
        return fail(QStringLiteral("devserver did not start"));
    }
    for (AppInstance* app : {&host_, &controller_}) {
        server_.configure(*app);
    }
    // The host first, so that the one bound device is the host.
    return startHost() && startController();
}

bool SessionPair::launch(AppInstance& app, const QString& who) {
    if (!app.start()) {
        return fail(who + QStringLiteral(" did not start"));
    }
    return app.waitForOutput(kOnline) ||
           fail(who + QStringLiteral(" did not reach the signalling server"), &app);
}

bool SessionPair::startHost() {
    QMap<QString, QString> preferences = hostPreferences_;
    preferences.insert(QStringLiteral("showPrivacyDialog"), QStringLiteral("\"false\""));
    if (!host_.writePreferences(preferences)) {
        return fail(QStringLiteral("the host's preferences could not be written"));
    }
    if (!launch(host_, QStringLiteral("the host"))) {
        return false;
    }
    json bound;
    if (!eventually([&] {
            bound =
                server_.hook("GET", QStringLiteral("/__test/signal/connections")).value_or(json());
            return bound.contains("bound") && bound["bound"].size() == 1;
        })) {
        return fail(QStringLiteral("the host's device was not bound: ") +
                    QString::fromStdString(bound.dump()));
    }
    hostId_ = bound["bound"].begin().key();
    // The password the host went online with.
    std::string password;
    const bool online = eventually([&] {
        password = server_.reportedConnPwd(hostId_);
        return !password.empty();
    });
    if (!online) {
        return fail(QStringLiteral("the host did not register its connection password"), &host_);
    }
    hostPassword_ = password;
    return true;
}

bool SessionPair::restartController() {
    return launch(controller_, QStringLiteral("the controller")) &&
           (controller_.waitForWindow().has_value() ||
            fail(QStringLiteral("the controller's window did not appear"), &controller_));
}

bool SessionPair::startController() {
    // The controller's user signed in earlier (the login page has its own test).
    const std::string token = server_.signIn(QLatin1String(kPhone), QLatin1String(kPassword));
    if (token.empty()) {
        return fail(QStringLiteral("the controller's account could not sign in"));
    }
    const json login{{"unregistered", false}, {"appToken", token}, {"userName", kPhone}};
    if (!controller_.writePreferences(
            {{QStringLiteral("showPrivacyDialog"), QStringLiteral("\"false\"")},
             {QStringLiteral("login_data"), QString::fromStdString(login.dump())}})) {
        return fail(QStringLiteral("the controller's preferences could not be written"));
    }
    return restartController();
}

bool SessionPair::connect() {
    using namespace points;
    if (hostId_.empty()) {
        return fail(QStringLiteral("connect() before a successful start()"));
    }
    // Each field is selected whole first: what it holds from an earlier session is replaced.
    if (!controller_.click(kDeviceIdX, kDeviceIdY) ||
        !controller_.pressKey(QStringLiteral("ctrl+a")) ||
        !controller_.type(QString::fromStdString(hostId_)) ||
        !controller_.click(kPasswordX, kPasswordY) ||
        !controller_.pressKey(QStringLiteral("ctrl+a")) ||
        !controller_.type(QString::fromStdString(hostPassword_))) {
        return fail(QStringLiteral("could not type into the connect tab"), &controller_);
    }
    // Counted: earlier sessions of the same run printed the same lines.
    const int controllerConnected = int(controller_.output().count(kConnected)) + 1;
    const int hostConnected = int(host_.output().count(kConnected)) + 1;
    // A second press would end the session the first one starts, so the press is repeated only
    // when nothing came of it for a while (a busy machine, a window still starting up).
    if (!controller_.clickUntil(kConnectX, kConnectY, QStringLiteral("connectPeer"), 4, 5000)) {
        return fail(QStringLiteral("pressing connect did not start a connection"), &controller_);
    }
    if (!controller_.waitForOutput(kConnected, 30000, controllerConnected)) {
        return fail(QStringLiteral("the controller did not connect"), &controller_);
    }
    return host_.waitForOutput(kConnected, 30000, hostConnected) ||
           fail(QStringLiteral("the host did not connect"), &host_);
}

}  // namespace e2e
