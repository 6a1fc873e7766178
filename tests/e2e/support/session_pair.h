// Two installations on one machine, each on a display of its own like two machines: a host that
// is online and a controller whose user is signed in, connected through the connect tab. For the
// whole-program tests (check the bools, print lastError()) and for benchmarks.
#pragma once

#include <QMap>

#include <QString>
#include <string>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/virtual_display.h"

namespace e2e {

class SessionPair {
public:
    // The controller's account on the server.
    static constexpr const char* kPhone = "13800000000";
    static constexpr const char* kPassword = "secret-123";

    // hostScreen: the host display's Xvfb geometry ("1280x720x24"); the controller's display is
    // 1920 × 1080. Starts the displays and the server; nothing runs yet.
    // serverArguments: more devserver options (e.g. the TURN relay to name).
    explicit SessionPair(const QString& hostScreen = QStringLiteral("1920x1080x24"),
                         const QStringList& serverArguments = {});
    SessionPair(const SessionPair&) = delete;
    SessionPair& operator=(const SessionPair&) = delete;

    // A preference the host starts with (key -> stored JSON text), e.g. its device permissions.
    void setHostPreference(const QString& key, const QString& value) {
        hostPreferences_[key] = value;
    }
    // Starts the host and waits until it is online with the server (its device ID and connection
    // password known), then starts the controller signed in and waits for its window.
    bool start();
    // Types the host's device ID and password into the controller's connect tab (over what the
    // fields hold), connects and waits until both sides report the session connected.
    bool connect();
    // Starts the controller again after it ended (killed, say): the same profile, back online
    // with the server.
    bool restartController();

    AppInstance& host() { return host_; }
    AppInstance& controller() { return controller_; }
    VirtualDisplay& hostDisplay() { return hostDisplay_; }
    VirtualDisplay& controllerDisplay() { return controllerDisplay_; }
    DevServerProcess& server() { return server_; }
    const std::string& hostId() const { return hostId_; }
    const std::string& hostPassword() const { return hostPassword_; }
    // Why the last start() or connect() failed.
    const QString& lastError() const { return lastError_; }

private:
    bool fail(const QString& what, const AppInstance* app = nullptr);
    // Starts the installation's program and waits until it is online; who: "the host".
    bool launch(AppInstance& app, const QString& who);
    bool startHost();
    bool startController();

    VirtualDisplay hostDisplay_;
    VirtualDisplay controllerDisplay_;
    DevServerProcess server_;
    AppInstance host_;
    AppInstance controller_;
    std::string hostId_;
    std::string hostPassword_;
    QString lastError_;
    QMap<QString, QString> hostPreferences_;
};

}  // namespace e2e
