// The device detail page's controller, opened through its route against the real account server:
// what it loads, what each action sends, the result toasts, the list reload and the closing.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/api/Endpoints.h"
#include "app/pages/device/detail/DeviceDetailController.h"
#include "app/pages/device/detail/DeviceDetailRoute.h"
#include "app/pages/device/list/DeviceListController.h"
#include "app/session/auth/ConnPwdHash.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::await;
using tmtest::waitUntil;

// Plays a user's visit to the page: a test opens the route with an entry ID, changes fields
// through the setters and awaits an action, then compares the recorded requests, the toasts, the
// current route and the entry the server holds. SetUp signs in and binds one device, so the list
// starts with one row. Refused fields show up in toasts, the outcome of a sent action in results.
// Recorded requests are cleared before an action, so that counts cover what the action sent.
constexpr const char* kConnId = "123456789";
// The prefix has 7 characters and 53 follow, which gives the 60 of a bcrypt hash. It was not
// computed from any password; the tests only compare it as text.
const std::string kStoredHash = "$2a$10$" + std::string(53, 'b');

// Starts the app with a home route that provides the device list and with the real detail route,
// so a test can follow an action from the page to the reloaded list behind it.
class DeviceDetailTest : public tmtest::ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        startApp([](app::AppServices& services) {
            return std::vector<app::RouteDefinition>{
                {"/home",
                 {},
                 {},
                 {},
                 [&services](app::ControllerRegistry& registry,
                             app::ControllerRegistry::Scope scope, const QVariantMap&) {
                     registry.lazyPut<app::DeviceListController>(
                         [&services] {
                             // The services are captured by reference, so the controller and the
                             // client are looked up when this factory runs, not when the route
                             // table is built.
                             return std::make_unique<app::DeviceListController>(
                                 *services.appController, *services.api);
                         },
                         scope);
                 },
                 app::pageControllerOf<app::DeviceListController>()},
                app::deviceDetailRoute(services)};
        });
        ASSERT_FALSE(signIn().empty());
        // Brings the stored sign-in into the app's state, which also sets off a load of the device
        // list.
        appController->loadLoginUser();
        ASSERT_TRUE(appController->loggedIn());
        results = std::make_unique<QSignalSpy>(&notifier, &app::Notifier::resultToastRequested);

        app::DeviceRecord record;
        record.uuid = "uuid-office";
        record.connId = kConnId;
        record.name = "Office";
        record.cryptConnPwd = kStoredHash;
        const auto bound = await(app::api::createMyDevice(*client, record, "calling"));
        // The answer must exist and carry code 0 before the entry ID is read from its data.
        ASSERT_TRUE(bound && (*bound)["code"] == 0);
        entryId = (*bound)["data"]["ID"].get<qint64>();
        list = registry.find<app::DeviceListController>();
        ASSERT_NE(list, nullptr);
        // The sign-in's own reload of the list is over before the page opens.
        ASSERT_TRUE(waitUntil([&] { return list->hasList(); }));
        // The sign-in's load started before the device was bound and may have come back without
        // it. This second, awaited load is certain to include it.
        await(list->loadDeviceList());
        ASSERT_EQ(list->rows().size(), 1);
        // Drops what the setup itself sent, so that the tests count their own requests.
        server->state().requests.clear();
    }

    void TearDown() override {
        // The router is null if SetUp() stopped before the app was started.
        if (router) {
            router->offAllNamed("/home");
        }
        // Closing a page only schedules its controller for deletion. Sending the event by hand
        // destroys it now, before the base class takes down the services it was built on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ApiTestServer::TearDown();
    }

    // Opens the page for an entry ID text and waits until its fields are filled.
    app::DeviceDetailController* open(const QString& id) {
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(router->toNamed("/device-detail?id=" + id));
        app::DeviceDetailController* detail = registry.find<app::DeviceDetailController>();
        EXPECT_NE(detail, nullptr);
        return detail;
    }
    // A non-empty device ID is the sign that the entry has arrived. The page's own find request is
    // then dropped from the record, so a test that counts its loading must use open() instead.
    app::DeviceDetailController* openLoaded() {
        app::DeviceDetailController* detail = open(QString::number(entryId));
        EXPECT_TRUE(detail && waitUntil([&] { return !detail->deviceId().isEmpty(); }));
        server->state().requests.clear();
        return detail;
    }

    // Compares the whole path after putting "/api" in front: "/myDevice/findMyDeviceByApp" matches
    // "/api/myDevice/findMyDeviceByApp" and nothing longer. The query is recorded apart and plays
    // no part. Matches keep the order of the record.
    std::vector<Json> requestsTo(const std::string& path) {
        std::vector<Json> matching;
        for (const Json& request : requests()) {
            if (request["path"] == "/api" + path) {
                matching.push_back(request);
            }
        }
        return matching;
    }
    // The server records a body as text, so it has to be parsed before its keys can be read.
    static Json bodyOf(const Json& request) {
        return Json::parse(request["body"].get<std::string>());
    }
    QStringList resultTexts() const {
        QStringList texts;
        for (const QList<QVariant>& args : *results) {
            texts << args.at(0).toString();
        }
        return texts;
    }
    // The entry as the server now lists it.
    std::optional<Json> serverEntry() {
        // Asks the server afresh instead of reading the list controller, so a test sees what was
        // really stored. The request enters the record too, so count list requests before calling
        // this.
        const auto answer = await(app::api::getMyDeviceList(*client));
        for (const Json& entry : (*answer)["data"]["items"]) {
            if (entry["ID"] == entryId) {
                return entry;
            }
        }
        // No entry with this ID: the device is no longer on the account.
        return std::nullopt;
    }

    // The ID the server gave the device when it was bound; routes, request bodies and
    // serverEntry() all go by it.
    qint64 entryId = 0;
    // Borrowed from the registry, not owned by the test.
    app::DeviceListController* list = nullptr;
    std::unique_ptr<QSignalSpy> results;
};

TEST_F(DeviceDetailTest, TheEntryFillsNameAndIdAndThePasswordStaysMasked) {
    app::DeviceDetailController* detail = open(QString::number(entryId));
    ASSERT_TRUE(waitUntil([&] { return detail->deviceId() == kConnId; }));
    EXPECT_EQ(detail->name(), "Office");
    // The field shows six asterisks in place of the stored hash. The same text, saved untouched,
    // means that the password stays as it is.
    EXPECT_EQ(detail->password(), "******");
    EXPECT_EQ(detail->deviceEntryId(), std::optional<qint64>(entryId));
    const auto finds = requestsTo("/myDevice/findMyDeviceByApp");
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(finds.front()["method"], "GET");
    EXPECT_EQ(finds.front()["query"]["ID"], std::to_string(entryId));
}

TEST_F(DeviceDetailTest, ARenameKeepsThePasswordReloadsTheListAndCloses) {
    app::DeviceDetailController* detail = openLoaded();
    detail->setName("Laptop");
    QPointer<app::DeviceDetailController> alive(detail);
    await(detail->saveDeviceEdit());

    const auto updates = requestsTo("/myDevice/updateMyDeviceByApp");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front()["method"], "PUT");
    // Exactly these keys, in this order: the device ID is never sent.
    EXPECT_EQ(bodyOf(updates.front()).dump(),
              (Json{{"ID", entryId}, {"name", "Laptop"}, {"cryptConnPwd", ""}}).dump());
    EXPECT_EQ(resultTexts(), QStringList{"修改成功!"});
    EXPECT_EQ(router->currentRoute(), "/home");
    // The reload's answer comes after the save has finished, so the row is waited for, not read at
    // once.
    ASSERT_TRUE(waitUntil([&] {
        return !list->rows().isEmpty() &&
               list->rows().front().toMap().value("nameLine").toString().startsWith("Laptop");
    }));
    const auto entry = serverEntry();
    ASSERT_TRUE(entry);
    // The request carried an empty cryptConnPwd, yet the stored hash is unchanged: the server
    // takes an empty value as "keep the old one".
    EXPECT_EQ((*entry)["cryptConnPwd"], kStoredHash);
}

TEST_F(DeviceDetailTest, ANewPasswordLeavesOnlyAsAFreshBcryptHash) {
    app::DeviceDetailController* detail = openLoaded();
    detail->setPassword("4321");
    await(detail->saveDeviceEdit());

    const auto updates = requestsTo("/myDevice/updateMyDeviceByApp");
    ASSERT_EQ(updates.size(), 1u);
    const Json body = bodyOf(updates.front());
    const QString hash = QString::fromStdString(body["cryptConnPwd"].get<std::string>());
    EXPECT_TRUE(hash.startsWith("$2a$10$")) << hash.toStdString();
    EXPECT_EQ(hash.size(), 60);
    // A bcrypt hash holds a random salt, so no fixed text can be expected; the hash is verified
    // against the typed password instead.
    EXPECT_TRUE(app::verifyConnPwd("4321", hash));
    EXPECT_EQ(body["name"], "Office");
    EXPECT_EQ(resultTexts(), QStringList{"修改成功!"});
    const auto entry = serverEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)["cryptConnPwd"], hash.toStdString());
}

TEST_F(DeviceDetailTest, ARefusedFieldIsEmptiedAndNothingIsSent) {
    struct Case {
        const char* what;
        QString name;
        QString password;
        QString toast;
        QString nameAfter;
        QString passwordAfter;
    };
    // Each row breaks one rule, and only that field is emptied: a name of 41 characters ends as
    // "", while the password beside it stays "******".
    const std::vector<Case> cases{
        {"empty name", "", "******", "名称填写不规范", "", "******"},
        {"41 characters", QString(41, 'n'), "******", "名称填写不规范", "", "******"},
        {"empty password", "Office", "", "连接密码填写不规范", "Office", ""},
        {"21-digit password", "Office", QString(21, '1'), "连接密码填写不规范", "Office", ""},
    };
    app::DeviceDetailController* detail = openLoaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the toasts makes the count of 1 belong to this case. Both fields are set again
        // because the previous refusal emptied one.
        toasts->clear();
        detail->setName(c.name);
        detail->setPassword(c.password);
        await(detail->saveDeviceEdit());
        ASSERT_EQ(toasts->size(), 1);
        EXPECT_EQ(toasts->front().at(0).toString(), c.toast);
        EXPECT_TRUE(toasts->front().at(1).toBool());  // the information toast
        EXPECT_EQ(detail->name(), c.nameAfter);
        EXPECT_EQ(detail->password(), c.passwordAfter);
        EXPECT_EQ(router->currentRoute(), "/device-detail");
    }
    // Checked after all four cases: a refusal sends no update and shows no result toast either.
    EXPECT_TRUE(requestsTo("/myDevice/updateMyDeviceByApp").empty());
    EXPECT_TRUE(results->isEmpty());

    // Twenty characters are accepted.
    detail->setName("Office");
    // Twenty is the longest password allowed, one less than the refused 21. The refusals sent
    // nothing, so this is the first update on record.
    detail->setPassword(QString(20, '2'));
    await(detail->saveDeviceEdit());
    EXPECT_EQ(requestsTo("/myDevice/updateMyDeviceByApp").size(), 1u);
}

TEST_F(DeviceDetailTest, ARefusedUpdateSaysWhyClosesAndDoesNotReload) {
    app::DeviceDetailController* detail = openLoaded();
    setFault("/myDevice/updateMyDeviceByApp", "code7");
    detail->setName("Laptop");
    await(detail->saveDeviceEdit());
    // The server's reason follows the failure text directly: "修改失败!" and "操作失败" are joined without
    // a space.
    EXPECT_EQ(resultTexts(), QStringList{"修改失败!操作失败"});
    EXPECT_EQ(router->currentRoute(), "/home");
    // Only a successful update reloads the list, although the page closes in both cases.
    EXPECT_TRUE(requestsTo("/myDevice/getMyDeviceListByApp").empty());

    // No answer at all: the failure text alone.
    detail = openLoaded();
    // The first page is closed and its result is still in the spy, so the spy is emptied before
    // the second attempt.
    results->clear();
    setFault("/myDevice/updateMyDeviceByApp", "http500");
    await(detail->saveDeviceEdit());
    EXPECT_EQ(resultTexts(), QStringList{"修改失败!"});
}

TEST_F(DeviceDetailTest, TheConfirmedRemovalTakesTheDeviceOffTheAccount) {
    app::DeviceDetailController* detail = openLoaded();
    await(detail->deleteDevice());

    const auto removals = requestsTo("/myDevice/deleteMyDeviceByApp");
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals.front()["method"], "DELETE");
    // The removal sends the ID in its body, unlike the find request, which puts it in the query.
    EXPECT_EQ(bodyOf(removals.front()).dump(), (Json{{"ID", entryId}}).dump());
    EXPECT_EQ(resultTexts(), QStringList{"操作成功!"});
    EXPECT_EQ(router->currentRoute(), "/home");
    // The row goes only when the reload has been answered; the next check confirms the removal on
    // the server itself.
    ASSERT_TRUE(waitUntil([&] { return list->rows().isEmpty(); }));
    EXPECT_FALSE(serverEntry());
}

TEST_F(DeviceDetailTest, ARefusedRemovalKeepsTheDevice) {
    app::DeviceDetailController* detail = openLoaded();
    setFault("/myDevice/deleteMyDeviceByApp", "code7");
    await(detail->deleteDevice());
    EXPECT_EQ(resultTexts(), QStringList{"操作失败!操作失败"});
    EXPECT_EQ(router->currentRoute(), "/home");
    // The device is still there, so there is no changed list to fetch.
    EXPECT_TRUE(requestsTo("/myDevice/getMyDeviceListByApp").empty());
}

TEST_F(DeviceDetailTest, AnIdThatIsNoNumberLoadsNothingAndSavesNothing) {
    // "abc" does not parse as a number, so the controller has no entry ID, and deviceEntryId() is
    // an empty optional rather than 0.
    app::DeviceDetailController* detail = open("abc");
    ASSERT_NE(detail, nullptr);
    // Gives a load that was merely posted its chance to run; without this turn, an empty record
    // would prove little.
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail->deviceEntryId());
    EXPECT_TRUE(requestsTo("/myDevice/findMyDeviceByApp").empty());
    await(detail->saveDeviceEdit());
    ASSERT_EQ(toasts->size(), 1);
    // Nothing was loaded, so the name is still empty and the save stops at the name check, before
    // any request.
    EXPECT_EQ(toasts->front().at(0).toString(), "名称填写不规范");
    EXPECT_TRUE(requestsTo("/myDevice/updateMyDeviceByApp").empty());
}

}  // namespace
