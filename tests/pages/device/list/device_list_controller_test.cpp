// The account's device list against the real account server.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/api/Endpoints.h"
#include "app/pages/device/list/DeviceListController.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

// Binds devices to an account through the API and compares the rows the list controller makes of
// them. A load starts in one of two ways: onStart() and a sign-in return before the answer, so the
// test waits for hasList(), while loadDeviceList() can be awaited. Spies on refreshed count how
// often the views are told to update. DeviceListRowsTest builds on this fixture with seven devices
// and a callback that records connections.
class DeviceListControllerTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
    }

    // Binds a device to the signed-in account, as a session's start does.
    void bind(const std::string& connId, const std::string& name) {
        app::DeviceRecord record;
        // Derived from the connection ID, so devices bound in one test differ: "500" becomes
        // "uuid-500".
        record.uuid = "uuid-" + connId;
        record.connId = connId;
        record.name = name;
        record.cryptConnPwd = "$2a$10$" + std::string(53, 'a');
        // A failure here ends only this helper, not the test. It checks that an answer came, not
        // the code inside it.
        ASSERT_TRUE(tmtest::await(app::api::createMyDevice(*client, record, "calling")));
    }
};

TEST_F(DeviceListControllerTest, SignedOutStartLoadsNothing) {
    app::DeviceListController list(*appController, *client);
    list.onStart();
    EXPECT_FALSE(list.hasList());
    EXPECT_TRUE(list.recentRows().isEmpty());
    // Not even a refused request: a signed-out start stops before it reaches the client.
    EXPECT_EQ(requests().size(), 0u);
}

TEST_F(DeviceListControllerTest, SignedInStartLoadsTheAccountsDevices) {
    ASSERT_FALSE(signIn().empty());
    appController->loadLoginUser();
    ASSERT_TRUE(appController->loggedIn());
    // Binds 500 to 505, six devices, one more than recentRows() shows.
    for (int i = 0; i < 6; ++i) {
        bind(std::to_string(500 + i), "dev" + std::to_string(i));
    }
    app::DeviceRecord self;
    // Makes 502 this very device. Whether the five rows are 500 to 504 or 501 to 505, it is among
    // them.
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
    // Searched for, not read at an index, so the test does not depend on the order of the rows.
    EXPECT_TRUE(ids.contains("[本机]502")) << ids.join(',').toStdString();
    EXPECT_EQ(rows.front().toMap().value("cryptConnPwd").toString().size(), 60);
}

TEST_F(DeviceListControllerTest, FailedLoadKeepsTheListAndDoesNotRefresh) {
    ASSERT_FALSE(signIn().empty());
    appController->loadLoginUser();
    bind("700", "one");
    app::DeviceListController list(*appController, *client);
    // A first good load provides the list that the failed one must keep.
    tmtest::await(list.loadDeviceList());
    ASSERT_TRUE(list.hasList());
    const auto before = list.deviceList();
    // Created after the good load, so that one is not counted.
    QSignalSpy refreshed(&list, &app::DeviceListController::refreshed);
    setFault("/myDevice/getMyDeviceListByApp", "http500");
    tmtest::await(list.loadDeviceList());
    EXPECT_EQ(refreshed.size(), 0);
    EXPECT_EQ(list.deviceList(), before);
}

// The list page's rows: every device, the one last tapped for a connection, and what a tap sends.
class DeviceListRowsTest : public DeviceListControllerTest {
protected:
    void SetUp() override {
        DeviceListControllerTest::SetUp();
        ASSERT_FALSE(signIn().empty());
        appController->loadLoginUser();
        for (int i = 0; i < 7; ++i) {
            bind(std::to_string(800 + i), "dev" + std::to_string(i));
        }
        app::DeviceRecord self;
        // One of the seven, 800 to 806, is this device, so there is a row that must refuse a tap.
        self.connId = "801";
        appController->setThisDevice(self);
        list = std::make_unique<app::DeviceListController>(
            *appController, *client,
            [this](const QString& peer, const QString& hash) { connects << peer + "|" + hash; });
        tmtest::await(list->loadDeviceList());
        ASSERT_TRUE(list->hasList());
    }

    // The index must be within the rows; an unknown key gives an empty text.
    QString rowField(int index, const char* key) const {
        return list->rows().at(index).toMap().value(key).toString();
    }

    std::unique_ptr<app::DeviceListController> list;
    QStringList connects;
};

TEST_F(DeviceListRowsTest, ThePageShowsEveryDeviceWithItsDetailsIdAndTime) {
    const QVariantList rows = list->rows();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(list->recentRows().size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        EXPECT_GT(row.value("entryId").toLongLong(), 0) << i;
        // Just bound: the server's time of the connection is now.
        EXPECT_EQ(row.value("lastConnText").toString(), "0 分钟前") << i;
    }
    const QString firstId = rowField(0, "entryId");
    EXPECT_NE(firstId, rowField(1, "entryId"));
}

TEST_F(DeviceListRowsTest, ATapConnectsWithTheStoredHashButNotToThisDevice) {
    // The own row is found by its connection ID, since its position is not assumed.
    int ownRow = -1;
    for (int i = 0; i < list->rows().size(); ++i) {
        if (rowField(i, "connId") == "801") {
            ownRow = i;
        }
    }
    ASSERT_GE(ownRow, 0);
    // Any row but the own one: 3, or 4 if the own row is 3. It is never 0, so the move of the
    // selection away from 0 can be seen.
    const int otherRow = ownRow == 3 ? 4 : 3;
    QSignalSpy refreshed(list.get(), &app::DeviceListController::refreshed);

    // Three taps that must do nothing: this device, an index below the range, and 7, one past the
    // last of the rows 0 to 6.
    list->connectToRow(ownRow);
    list->connectToRow(-1);
    list->connectToRow(7);
    EXPECT_TRUE(connects.isEmpty());
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_EQ(refreshed.size(), 0);

    list->connectToRow(otherRow);
    ASSERT_EQ(connects.size(), 1);
    EXPECT_EQ(connects.front(),
              rowField(otherRow, "connId") + "|" + rowField(otherRow, "cryptConnPwd"));
    EXPECT_EQ(rowField(otherRow, "cryptConnPwd").size(), 60);
    EXPECT_EQ(list->selectedIndex(), otherRow);
    // A tap that connects also moves the selection, and the views hear of it once.
    EXPECT_EQ(refreshed.size(), 1);
}

TEST_F(DeviceListControllerTest, ASignInLoadsTheNewAccountsListAndASignOutKeepsIt) {
    app::DeviceListController list(*appController, *client);
    QSignalSpy signedInOrOut(&list, &app::DeviceListController::loggedInChanged);
    list.onStart();
    EXPECT_FALSE(list.loggedIn());
    EXPECT_FALSE(list.hasList());

    ASSERT_FALSE(signIn().empty());
    // Bound before loadLoginUser(), so the load that the sign-in sets off already finds the
    // device.
    bind("900", "later");
    appController->loadLoginUser();
    EXPECT_TRUE(list.loggedIn());
    EXPECT_EQ(signedInOrOut.size(), 1);
    ASSERT_TRUE(tmtest::waitUntil([&] { return list.hasList(); }));
    ASSERT_EQ(list.rows().size(), 1);

    appController->logout();
    EXPECT_FALSE(list.loggedIn());
    // One signal for the sign-in and one for the sign-out.
    EXPECT_EQ(signedInOrOut.size(), 2);
    EXPECT_EQ(list.rows().size(), 1);
}

}  // namespace
