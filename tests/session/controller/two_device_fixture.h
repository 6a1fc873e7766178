// Two devices on the real signalling server, the host and the caller, each with its session
// controller; connectFully() makes a session between them with the media plug-in's stand-in.
#pragma once

#include <QSignalSpy>

#include "app/core/services/Notifier.h"
#include "tests/session/controller/session_fixture.h"
#include "tests/support/fake_media_plugin.h"

namespace tmtest {

using app::Json;
using app::SessionController;
using tmtest::waitUntil;

namespace two_devices {

constexpr const char* kHostId = "111222333";
constexpr const char* kCallerId = "444555666";
constexpr const char* kHostPwd = "host-pw-77";
const QString kSessionId = QStringLiteral("111222333-444555666");

// The plug-in's channel carries maps without key order: compare by content.
inline nlohmann::json unordered(const Json& value) {
    return nlohmann::json::parse(value.dump());
}

}  // namespace two_devices

using namespace two_devices;

class TwoDeviceFixture : public SessionFixture {
protected:
    // Set before SetUp to give either controller its own dependencies (fakes).
    std::function<void(SessionController::Dependencies&)> adjustHost;
    std::function<void(SessionController::Dependencies&)> adjustCaller;
    // Set before SetUp to give the host other timers.
    app::SessionTiming hostTiming = kManualTiming;

    void SetUp() override {
        SessionFixture::SetUp();
        hostApp = std::make_unique<app::AppController>(*prefs, nullptr);
        callerApp = std::make_unique<app::AppController>(*prefs, nullptr);
        host = makeController(*hostApp, {}, nullptr, hostTiming, adjustHost);
        caller = makeController(*callerApp, {}, nullptr, kManualTiming, adjustCaller);
        start(*hostApp, *host, device(kHostId, kHostPwd));
        start(*callerApp, *caller, device(kCallerId, "caller-pw"));
        ASSERT_TRUE(waitUntil([&] { return bound(kHostId) && bound(kCallerId); }));
        snacks = std::make_unique<QSignalSpy>(&notifier, &app::Notifier::snackRequested);
        server->signalling().clearReceivedMessages();
    }

    void start(app::AppController& app, SessionController& controller,
               const app::DeviceRecord& record) {
        app.setThisDevice(record);
        controller.startSignallingFor(record);
    }

    bool bound(const char* id) {
        return server->signalling().connectionsJson()["bound"].contains(id);
    }

    // Frames of a type that a device sent.
    std::vector<Json> sentBy(const char* id, const std::string& type) {
        std::vector<Json> frames;
        for (const Json& frame : framesOfType(type)) {
            if (frame["from"] == id) {
                frames.push_back(frame);
            }
        }
        return frames;
    }

    int snackCount(const QString& title, const QString& text) const {
        int shown = 0;
        for (const QList<QVariant>& args : *snacks) {
            shown += args.at(0).toString() == title && args.at(1).toString() == text;
        }
        return shown;
    }
    bool snackShown(const QString& title, const QString& text) const {
        return snackCount(title, text) > 0;
    }

    // The host's frames of a type addressed to one device.
    std::vector<Json> hostFramesTo(const char* type, const char* id) {
        std::vector<Json> frames;
        for (const Json& frame : sentBy(kHostId, type)) {
            if (frame["data"]["to"] == id) {
                frames.push_back(frame);
            }
        }
        return frames;
    }
    std::vector<Json> authFailsTo(const char* id) { return hostFramesTo("authFail", id); }

    void connect(const QString& typedPwd, const QString& storedHash = {}) {
        caller->connectToDevice(QString::fromLatin1(kHostId), typedPwd, storedHash);
    }

    // The caller connects with the right password to a host whose service is on, and both sides
    // have traded the offer and the answer.
    void connectFully() {
        tmtest::await(host->hostService().start(app::HostService::Start::Force));
        connect(QString::fromLatin1(kHostPwd));
        ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 1; }));
        ASSERT_TRUE(waitUntil([&] {
            const tmtest::FakePeer* peer = media.peer(hostPc());
            return peer && peer->remoteDescription.is_object();
        }));
    }

    QString callerPc() const {
        return caller->peerConnection() ? caller->peerConnection()->id() : QString();
    }
    QString hostPc() const {
        return host->peerConnection() ? host->peerConnection()->id() : QString();
    }

    // Sends a raw signalling frame to a device as the server would relay it.
    void inject(const char* to, const std::string& type, const Json& data) {
        const Json frame{{"type", type}, {"data", data}, {"ts", "1"}, {"sign", "x"}};
        ASSERT_TRUE(server->signalling().inject(QString::fromLatin1(to),
                                                QString::fromStdString(frame.dump())));
    }

    std::unique_ptr<app::AppController> hostApp;
    std::unique_ptr<app::AppController> callerApp;
    std::unique_ptr<SessionController> host;
    std::unique_ptr<SessionController> caller;
    std::unique_ptr<QSignalSpy> snacks;
};

}  // namespace tmtest
