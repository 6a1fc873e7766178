/*
 * Checks that changing the connection password through the controller updates the device in memory
 * and the encrypted record in the preferences alike. The controller works on a real store over a
 * temporary folder. The test sets a device, changes its password and compares both copies with one
 * expected record.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/state/AppController.h"
#include "tests/core/crypto/CryptoFixture.h"

namespace {

using app::Json;

class UpdateConnPwdTest : public tmtest::CryptoFixture {
protected:
    void SetUp() override {
        // Keys come first because the controller's save goes through the encrypting store.
        loadKeyPair();
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        store = std::make_unique<app::DeviceConfigStore>(crypto_, *prefs);
        controller = std::make_unique<app::AppController>(*prefs, store.get());
    }
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    std::unique_ptr<app::DeviceConfigStore> store;
    std::unique_ptr<app::AppController> controller;
};

TEST_F(UpdateConnPwdTest, ChangesOnlyThePasswordInTheStoredRecord) {
    app::DeviceRecord device;
    device.id = 7;
    device.uuid = "u-1";
    device.connId = "123456789";
    device.connPwd = "111";
    device.cryptConnPwd = "$2a$10$abc";
    controller->setThisDevice(device);
    // The spies start after setThisDevice(), so the single signal expected from each belongs to
    // the password change.
    QSignalSpy deviceChanged(controller.get(), &app::AppController::thisDeviceChanged);
    QSignalSpy refreshed(controller.get(), &app::AppController::refreshed);

    tmtest::await(controller->updateConnPwd("482"));

    app::DeviceRecord expected = device;
    expected.connPwd = "482";
    EXPECT_EQ(controller->thisDevice(), expected);
    EXPECT_EQ(deviceChanged.size(), 1);
    EXPECT_EQ(refreshed.size(), 1);
    const auto stored = tmtest::await(store->loadDeviceConfig());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, app::writeRecord(expected));
    EXPECT_EQ((*stored)["cryptConnPwd"], "$2a$10$abc");
    // The test never gave the device a status; the stored record carries it as null.
    EXPECT_TRUE((*stored)["status"].is_null());
}

}  // namespace
