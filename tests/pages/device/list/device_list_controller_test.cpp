// The account's device list against the real account server.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/api/Endpoints.h"
#include "app/pages/device/list/DeviceListController.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

class DeviceListControllerTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
    }

    // Binds a device to the signed-in account, as a session's start does.
    void bind(const std::string& connId, const std::string& name) {
        app::DeviceRecord record;
        record.uuid = "uuid-" + connId;
        record.connId = connId;
        record.name = name;
        record.cryptConnPwd = "$2a$10$" + std::string(53, 'a');
        ASSERT_TRUE(tmtest::await(app::api::createMyDevice(*client, record, "calling")));
    }
};

TEST_F(DeviceListControllerTest, SignedOutStartLoadsNothing) {
    app::DeviceListController list(*appController, *client);
    list.onStart();
    EXPECT_FALSE(list.hasList());
    EXPECT_TRUE(list.recentRows().isEmpty());
    EXPECT_EQ(requests().size(), 0u);
}

TEST_F(DeviceListControllerTest, SignedInStartLoadsTheAccountsDevices) {
    ASSERT_FALSE(signIn().empty());
    appController->loadLoginUser();
    ASSERT_TRUE(appController->loggedIn());
    for (int i = 0; i < 6; ++i) {
        bind(std::to_string(500 + i), "dev" + std::to_string(i));
    }
    app::DeviceRecord self;
    self.connId = "502";
    appController->setThisDevice(self);

    app::DeviceListController list(*appController, *client);
    QSignalSpy refreshed(&list, &app::DeviceListController::refreshed);
    list.onStart();
    ASSERT_TRUE(tmtest::waitUntil([&] { return list.hasList(); }));
    EXPECT_EQ(refreshed.size(), 1);
    const QVariantList rows = list.recentRows();
    ASSERT_EQ(rows.size(), 5);
    QStringList ids;
    for (const QVariant& row : rows) {
        ids << row.toMap().value("idText").toString();
    }
    EXPECT_TRUE(ids.contains("[本机]502")) << ids.join(',').toStdString();
    EXPECT_EQ(rows.front().toMap().value("cryptConnPwd").toString().size(), 60);
}

TEST_F(DeviceListControllerTest, FailedLoadKeepsTheListAndDoesNotRefresh) {
    ASSERT_FALSE(signIn().empty());
    appController->loadLoginUser();
    bind("700", "one");
    app::DeviceListController list(*appController, *client);
    tmtest::await(list.loadDeviceList());
    ASSERT_TRUE(list.hasList());
    const auto before = list.deviceList();
    QSignalSpy refreshed(&list, &app::DeviceListController::refreshed);
    setFault("/myDevice/getMyDeviceListByApp", "http500");
    tmtest::await(list.loadDeviceList());
    EXPECT_EQ(refreshed.size(), 0);
    EXPECT_EQ(list.deviceList(), before);
}

}  // namespace
