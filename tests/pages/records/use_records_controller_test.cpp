// The use-record page's list against the real account server: the first ten records, newest
// first, and the empty state when there are none or the request fails.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/api/Endpoints.h"
#include "app/pages/records/UseRecordsController.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::Json;
using tmtest::await;

class UseRecordsTest : public tmtest::ApiTestServer {
protected:
    // Signing in comes after the server is up, and the tests rely on it: the records they create
    // and list belong to this user.
    void SetUp() override {
        ApiTestServer::SetUp();
        ASSERT_FALSE(signIn().empty());
    }

    // Adding 100 keeps the number at three digits, so every ID the tests build has nine: n = 24
    // gives "100000124". That lets a row be traced back to the record it came from.
    void record(int n, const char* module) {
        app::UseRecord use;
        use.fromConnId = "100000" + std::to_string(100 + n);
        use.toConnId = "200000200";
        use.module = module;
        use.note = "";
        use.status = 1;
        const auto answer = await(app::api::createUseRecord(*client, use));
        ASSERT_TRUE(answer && (*answer)["code"] == 0);
    }

    std::vector<Json> listRequests() {
        std::vector<Json> found;
        for (const Json& request : requests()) {
            if (request["path"] == "/api/useRecord/getMyUseRecordList") {
                found.push_back(request);
            }
        }
        return found;
    }
};

TEST_F(UseRecordsTest, TheFirstTenRecordsNewestFirstWithTheirNames) {
    const char* modules[] = {"requestShell", "chat", "powerDown", "unknownThing", "requestHome"};
    for (int i = 0; i < 25; ++i) {
        record(i, modules[i % 5]);
    }
    // Drops the 25 create requests from the log, so what is found afterwards comes from the page
    // alone.
    server->state().requests.clear();
    app::UseRecordsController records(*client);
    // The spy is attached before onStart(), so the signal cannot be missed.
    QSignalSpy refreshed(&records, &app::UseRecordsController::refreshed);
    records.onStart();
    ASSERT_TRUE(tmtest::waitUntil([&] { return refreshed.size() == 1; }));

    const auto sent = listRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()["method"], "GET");
    EXPECT_EQ(sent.front()["query"], (Json{{"page", "1"}, {"pageSize", "10"}}));

    const QVariantList items = records.items();
    ASSERT_EQ(items.size(), 10);
    // Record 24 is the newest: "requestHome", from ...124.
    const QVariantMap newest = items.front().toMap();
    EXPECT_EQ(newest.value("module").toString(), "显示首屏");
    EXPECT_EQ(newest.value("subtitle").toString(), "from: 100000124 to 200000200");
    EXPECT_EQ(newest.value("createdAt").toString(), "0 分钟前");
    // The modules repeat every five records, so going back from the newest, records 23, 22, 21 and
    // 20 have the indexes 3, 2, 1 and 0. Index 3 is a module without a name of its own. The tenth
    // row is record 15, hence the ID ending in 115.
    EXPECT_EQ(items.at(1).toMap().value("module").toString(), "其他");
    EXPECT_EQ(items.at(2).toMap().value("module").toString(), "远程关机");
    EXPECT_EQ(items.at(3).toMap().value("module").toString(), "消息");
    EXPECT_EQ(items.at(4).toMap().value("module").toString(), "远程命令行");
    EXPECT_EQ(items.back().toMap().value("subtitle").toString(), "from: 100000115 to 200000200");
}

TEST_F(UseRecordsTest, NoRecordsOrAFailedRequestShowTheEmptyState) {
    app::UseRecordsController none(*client);
    QSignalSpy refreshed(&none, &app::UseRecordsController::refreshed);
    none.onStart();
    ASSERT_TRUE(tmtest::waitUntil([&] { return refreshed.size() == 1; }));
    // An empty list is still an answer, so data has a value here. After the failed request below
    // it has none, though the page shows no rows in both cases.
    EXPECT_TRUE(none.records().data.has_value());
    EXPECT_TRUE(none.items().isEmpty());

    // Stored before the fault is set, so a row does exist and the empty page can only come from
    // the failure.
    record(1, "chat");
    setFault("/useRecord/getMyUseRecordList", "http500");
    app::UseRecordsController failed(*client);
    QSignalSpy failedRefresh(&failed, &app::UseRecordsController::refreshed);
    failed.onStart();
    // The page is rebuilt even without an answer.
    ASSERT_TRUE(tmtest::waitUntil([&] { return failedRefresh.size() == 1; }));
    EXPECT_FALSE(failed.records().data.has_value());
    EXPECT_TRUE(failed.items().isEmpty());
}

}  // namespace
