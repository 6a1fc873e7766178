// The real account and signalling servers in-process, a signed-in client, the app's key pair
// and session controllers on a clock the test moves (the watchdog is ticked by hand).
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/core/crypto/AppCrypto.h"
#include "app/core/settings/AppSettings.h"
#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"
#include "plugins/rsa/rsa_channel.h"
#include "telmora/messenger.h"
#include "tests/core/api/api_test_server.h"
#include "tests/core/crypto/CryptoFixture.h"
#include "tests/support/fake_media_plugin.h"
#include "tests/support/qt_wait.h"

namespace tmtest {

class SessionFixture : public ApiTestServer {
protected:
    static constexpr int kNoAutomaticTicks = 24 * 3600 * 1000;
    static constexpr app::SessionTiming kManualTiming{kNoAutomaticTicks, kNoAutomaticTicks, 0};

    void SetUp() override {
        ApiTestServer::SetUp();
        ASSERT_FALSE(signIn().empty());
        registerRsaChannel(messenger);
        QString error;
        ASSERT_TRUE(tmtest::await(
            crypto.loadAppKeyPair(CryptoFixture::containerBase64(),
                                  QString::fromLatin1(CryptoFixture::kPassword), &error)))
            << error.toStdString();
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
    }

    static app::DeviceInfo testDeviceInfo() {
        app::DeviceInfo info;
        info.name = "Debian GNU/Linux";
        info.hostName = "Debian GNU/Linux";
        info.platform = "linux";
        return info;
    }

    // The in-process signalling server (or another on `port`), trusted through the test CA.
    app::SignallingEndpoints signallingEndpoints(std::optional<quint16> port = {}) {
        app::AppSettings settings;
        settings.signalHost = QStringLiteral("127.0.0.1");
        settings.signalPort = port.value_or(server->signalPort());
        settings.trustedCaFile = caFile;
        return app::SignallingEndpoints::fromSettings(settings);
    }

    // A controller of the given device; timers that the test does not drive never fire on
    // their own.
    std::unique_ptr<app::SessionController> makeController(
        app::AppController& device, std::optional<quint16> port = {},
        app::AppCrypto* signer = nullptr, app::SessionTiming timing = kManualTiming,
        const std::function<void(app::SessionController::Dependencies&)>& adjust = {}) {
        app::SessionController::Dependencies dependencies{device,
                                                          signer ? *signer : crypto,
                                                          *client,
                                                          &messenger,
                                                          &notifier,
                                                          signallingEndpoints(port),
                                                          [] { return testDeviceInfo(); }};
        if (adjust) {
            adjust(dependencies);
        }
        return std::make_unique<app::SessionController>(
            std::move(dependencies), [this] { return now; }, timing);
    }

    static app::DeviceRecord device(const std::string& connId,
                                    const std::string& connPwd = "pw-1234") {
        app::DeviceRecord record;
        if (!connId.empty()) {
            record.connId = connId;
        }
        record.uuid = "uuid-" + connId;
        record.connPwd = connPwd;
        record.status = 0;
        return record;
    }

    // The frames of a type that the signalling server received, in order.
    std::vector<app::Json> framesOfType(const std::string& type) {
        std::vector<app::Json> frames;
        for (const app::Json& frame : server->signalling().receivedMessages()) {
            if (frame["type"] == type) {
                frames.push_back(frame);
            }
        }
        return frames;
    }

    int requestsTo(const std::string& path) {
        const app::Json& all = requests();
        return int(std::count_if(all.begin(), all.end(),
                                 [&](const app::Json& r) { return r["path"] == path; }));
    }

    qint64 now = QDateTime::currentMSecsSinceEpoch();
    telmora::Messenger messenger;
    app::AppCrypto crypto{&messenger};
    // The media plug-in's stand-in on the same channels: sessions and the host service's
    // screen capture run against it.
    FakeMediaPlugin media{messenger};
};

}  // namespace tmtest
