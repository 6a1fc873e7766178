// The "本机" tab over the real account and signalling servers: this device registered with the
// account server, its record stored through the real RSA channel, a session controller, and the
// tab's actions with a clipboard and a random source the test controls.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/core/api/Endpoints.h"
#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/services/Notifier.h"
#include "app/pages/device/this_device/ThisDeviceActions.h"
#include "tests/session/controller/session_fixture.h"
#include "tests/support/qt_wait.h"

namespace tmtest {

class ThisDeviceFixture : public SessionFixture {
protected:
    static constexpr const char* kDeviceId = "318204557";
    static constexpr const char* kFirstPwd = "246";

    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        store = std::make_unique<app::DeviceConfigStore>(crypto, *prefs);
        appController = std::make_unique<app::AppController>(*prefs, store.get());
        session = makeController(*appController);
        snacks = std::make_unique<QSignalSpy>(&notifier, &app::Notifier::snackRequested);
    }

    // Registers this device with the account server and takes the server's record as this
    // device's record, as the registration at start does.
    void registerThisDevice() {
        const auto answer = await(app::api::createDevice(*client, device(kDeviceId, kFirstPwd)));
        ASSERT_TRUE(answer && (*answer)["code"] == 0) << (answer ? answer->dump() : "no answer");
        auto record = app::readRecord<app::DeviceRecord>((*answer)["data"]);
        ASSERT_TRUE(record.value) << record.error;
        appController->setThisDevice(*record.value);
        server->state().requests.clear();
    }

    // The actions over the given store; the random source hands out `draws` in order.
    std::unique_ptr<app::ThisDeviceActions> makeActions(
        app::DeviceConfigStore* deviceConfig, std::deque<int> draws = {},
        int resendIntervalMs = app::ThisDeviceActions::kResendIntervalMs) {
        app::ThisDeviceActions::RandomSource source;
        if (!draws.empty()) {
            source = [this, queued = std::move(draws)]() mutable {
                if (queued.empty()) {
                    ADD_FAILURE() << "more passwords drawn than the test planned";
                    return 0;
                }
                const int next = queued.front();
                queued.pop_front();
                return next;
            };
        }
        return std::make_unique<app::ThisDeviceActions>(
            *appController, *session, *client, notifier, deviceConfig,
            [this](const QString& text) { clipboard << text; }, std::move(source),
            resendIntervalMs);
    }

    // This device's record as the next start reads it: the preferences file opened afresh.
    std::optional<app::Json> storedRecordFromDisk() {
        QString error;
        const auto reopened = app::PrefsHelper::open(prefs->filePath(), &error);
        EXPECT_TRUE(reopened) << error.toStdString();
        if (!reopened) {
            return std::nullopt;
        }
        app::DeviceConfigStore fresh(crypto, *reopened);
        return await(fresh.loadDeviceConfig());
    }

    // The server's own record of this device (registering the same uuid again with nothing to
    // change answers it).
    app::Json serverRecord() {
        const app::Json answer = server->state().devices.registerDevice(
            0, app::Json{{"uuid", *appController->thisDevice().uuid}});
        return answer["data"];
    }

    // The bodies of the updateDeviceByApp requests, in the order the server received them.
    std::vector<app::Json> updateBodies() {
        std::vector<app::Json> bodies;
        for (const app::Json& request : requests()) {
            if (request["path"] == "/api/base/updateDeviceByApp") {
                bodies.push_back(app::Json::parse(request["body"].get<std::string>()));
            }
        }
        return bodies;
    }

    // The title and text of each notice shown so far.
    std::vector<std::pair<QString, QString>> shownSnacks() const {
        std::vector<std::pair<QString, QString>> shown;
        for (const QList<QVariant>& snack : *snacks) {
            shown.emplace_back(snack.at(0).toString(), snack.at(1).toString());
        }
        return shown;
    }

    std::unique_ptr<app::DeviceConfigStore> store;
    std::unique_ptr<app::SessionController> session;
    QStringList clipboard;
};

}  // namespace tmtest
