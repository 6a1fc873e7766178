// Pieces shared by the registration tests: the app's key pair on the real RSA channel with the
// device config store, one "run of the app" (a fresh app-state controller with its registration
// step), a stand-in server whose answers can be held back, and a fixed Linux machine.
#pragma once

#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "app/core/crypto/AppCrypto.h"
#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/registration/DeviceRegistration.h"
#include "plugins/rsa/rsa_channel.h"
#include "telmora/messenger.h"
#include "tests/core/crypto/CryptoFixture.h"
#include "tests/support/qt_wait.h"

namespace tmtest {

inline app::DeviceInfo testMachine() {
    app::SystemFacts facts;
    facts.productType = QStringLiteral("debian");
    facts.kernelType = QStringLiteral("linux");
    facts.kernelVersion = QStringLiteral("6.1.0");
    facts.prettyProductName = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    facts.machineHostName = QStringLiteral("box-17");
    facts.homeFolder = QStringLiteral("/home/tester");
    facts.osReleaseName = QStringLiteral("Debian GNU/Linux");
    return app::readDeviceInfo(facts);
}

// One start of the app: what it holds in memory is new, the preferences are the same.
struct AppRun {
    std::unique_ptr<app::AppController> controller;
    std::vector<app::DeviceRecord> announced;  // every record handed on to start signalling
    std::unique_ptr<app::DeviceRegistration> registration;

    const app::DeviceRecord& device() const { return controller->thisDevice(); }
};

// The key pair loaded from the shared test container, and the store of "device_config".
class DeviceStoreHarness {
public:
    DeviceStoreHarness() { registerRsaChannel(messenger_); }

    void open(app::PrefsHelper& prefs) {
        QString error;
        ASSERT_TRUE(
            await(crypto_.loadAppKeyPair(CryptoFixture::containerBase64(),
                                         QString::fromLatin1(CryptoFixture::kPassword), &error)))
            << error.toStdString();
        prefs_ = &prefs;
        store = std::make_unique<app::DeviceConfigStore>(crypto_, prefs);
    }

    std::unique_ptr<AppRun> startApp(app::DeviceRegistration::CreateDeviceCall createDevice) {
        auto run = std::make_unique<AppRun>();
        run->controller = std::make_unique<app::AppController>(*prefs_, store.get());
        AppRun* raw = run.get();
        run->registration = std::make_unique<app::DeviceRegistration>(
            *run->controller, *store, std::move(createDevice), testMachine(),
            [raw](const app::DeviceRecord& device) { raw->announced.push_back(device); });
        return run;
    }

    // The encrypted text as stored: RSA-OAEP is randomised, so any new save changes it.
    std::optional<std::string> storedCipherText() const {
        return prefs_->getString(app::prefs_keys::kDeviceConfig);
    }
    std::optional<app::Json> storedRecord() { return await(store->loadDeviceConfig()); }

    std::unique_ptr<app::DeviceConfigStore> store;

private:
    telmora::Messenger messenger_;
    app::AppCrypto crypto_{&messenger_};
    app::PrefsHelper* prefs_ = nullptr;
};

// Holds the stand-in server's answers back until it is opened.
class AnswerGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// A stand-in for the account server: records each body and answers with `answer`; while `gate`
// is set the answer waits until the gate is opened.
class FakeDeviceServer {
public:
    std::optional<app::Json> answer;
    std::vector<app::DeviceRecord> bodies;
    QPointer<AnswerGate> gate;

    app::DeviceRegistration::CreateDeviceCall call() {
        return [this](app::DeviceRecord body) {
            bodies.push_back(body);
            return answerWhenOpen(gate, answer);
        };
    }

private:
    static QCoro::Task<std::optional<app::Json>> answerWhenOpen(QPointer<AnswerGate> gate,
                                                                std::optional<app::Json> answer) {
        if (gate) {
            co_await qCoro(gate.data(), &AnswerGate::opened);
        }
        co_return answer;
    }
};

}  // namespace tmtest
