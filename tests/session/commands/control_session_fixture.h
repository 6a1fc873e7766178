// Two devices in a session over the real signalling server and the media plug-in's stand-in,
// with fakes for the host's input library and process runner; messages are delivered on the
// control channels as the peer would send them.
#pragma once

#include <QSignalSpy>

#include "app/session/controller/SessionNotices.h"
#include "plugins/media/media_channel.h"
#include "tests/session/commands/fake_host.h"
#include "tests/session/controller/two_device_fixture.h"

namespace tmtest {

using namespace two_devices;

using app::session_notices::kPermissionMissing;

class ControlSessionFixture : public TwoDeviceFixture {
protected:
    void SetUp() override {
        adjustHost = [this](SessionController::Dependencies& d) {
            d.hostInput = hostInput;
            d.processRunner = runner;
            d.mediaTestSources = hostTestSources;
            if (hostPlatform) {
                d.deviceInfo = [platform = *hostPlatform] {
                    app::DeviceInfo info = testDeviceInfo();
                    info.platform = platform;
                    return info;
                };
            }
        };
        adjustCaller = [this](SessionController::Dependencies& d) {
            d.hostInput = callerInput;
            d.processRunner = runner;
        };
        TwoDeviceFixture::SetUp();
        await(hostApp->loadDevicePermission());
        await(callerApp->loadDevicePermission());
        connectFully();
        ASSERT_TRUE(host->controlChannel());
        ASSERT_TRUE(caller->controlChannel());
    }

    static QString channelOf(const FakePeer* peer) {
        return peer ? peer->channels.begin().key() : QString();
    }

    // A message arriving on the channel a side created, as the peer sends it.
    void deliver(SessionController& to, const std::string& text) {
        const QString pc = to.peerConnection()->id();
        media.emitEvent(pc, app::media::event::dataChannelMessage,
                        {{QStringLiteral("dataChannelId"), channelOf(media.peer(pc))},
                         {QStringLiteral("text"), QString::fromStdString(text)}});
        settle();
    }
    // Channel calls and events travel through the event loop: let what is queued arrive.
    static void settle() {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
        }
    }
    void toHost(const Json& message) { deliver(*host, message.dump()); }
    void toCaller(const Json& message) { deliver(*caller, message.dump()); }
    static Json command(const char* type, const char* cmd, const Json& data) {
        return Json{{"type", type}, {"cmd", cmd}, {"data", data}, {"version", "2"}};
    }

    // The commands a side sent on its control channel, decoded.
    std::vector<Json> sentBy(SessionController& from) {
        settle();
        std::vector<Json> out;
        for (const QVariantMap& sent : media.peer(from.peerConnection()->id())->sent) {
            out.push_back(Json::parse(sent.value("text").toString().toStdString()));
        }
        return out;
    }
    std::vector<Json> sentCmd(SessionController& from, const std::string& cmd) {
        std::vector<Json> out;
        for (const Json& c : sentBy(from)) {
            if (c["cmd"] == cmd) {
                out.push_back(c);
            }
        }
        return out;
    }
    std::vector<std::string> chatLinesFrom(SessionController& from) {
        std::vector<std::string> lines;
        for (const Json& c : sentCmd(from, "newMessage")) {
            lines.push_back(c["data"]["content"]);
        }
        return lines;
    }

    void allow(app::AppController& app, const char* flag, bool on) {
        if (app.devicePermission() && app.devicePermission()->value(flag, false) == on) {
            return;
        }
        await(app.toggleDevicePermission(QString::fromLatin1(flag)));
    }

    int offersFromHost() { return int(TwoDeviceFixture::sentBy(kHostId, "offer").size()); }

    std::shared_ptr<FakeHostInput> hostInput = std::make_shared<FakeHostInput>();
    std::shared_ptr<FakeHostInput> callerInput = std::make_shared<FakeHostInput>();
    std::shared_ptr<FakeProcessRunner> runner = std::make_shared<FakeProcessRunner>();
    std::optional<std::string> hostPlatform;
    bool hostTestSources = false;
};

}  // namespace tmtest
