// The database under the services: values travel as bound parameters, records read back as they
// were written, and a transaction keeps all of its changes or none.
#include <gtest/gtest.h>

#include <QStringList>
#include <array>

#include "devserver/Database.h"
#include "devserver/RecordTable.h"

namespace devserver {
namespace {

// The order counts: the read-back test compares dumped text, so the record written there lists its
// keys in this same order.
constexpr std::array<const char*, 9> kRecordKeys = {
    "ID", "CreatedAt", "UpdatedAt", "uid", "fromConnId", "toConnId", "module", "note", "status"};

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        database = Database::open(
            QString(), [this](const QString& line) { log << line; }, &error);
        ASSERT_TRUE(database) << error.toStdString();
    }

    // Returns -1 when the query fails, which keeps a missing table apart from an empty one. The
    // table name is pasted into the SQL because a name cannot be a bound parameter, so pass only
    // constants.
    qint64 count(const char* table) {
        auto query = database->run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        return query && query->next() ? query->value(0).toLongLong() : -1;
    }

    bool addFeedback(const QString& content) {
        return database->exec(
            QStringLiteral("INSERT INTO feedback (accountId, content) VALUES (?, ?)"),
            {1, content});
    }

    // Declared before database and so destroyed after it: the log callback given to open can still
    // write here while the database closes.
    QStringList log;
    std::unique_ptr<Database> database;
};

TEST_F(DatabaseTest, RecordsReadBackWithTheirTypesAndKeyOrder) {
    RecordTable table(*database, "useRecords", kRecordKeys);
    // The values are picked to break careless storage. 9007199254740993 is 2^53 + 1, which a
    // double would round to 9007199254740992; the empty text must stay different from null; and
    // the text with the quote would end the statement early if it were pasted into the SQL.
    const Json written = {{"ID", nullptr},
                          {"CreatedAt", "2024-05-30T12:00:00.123+08:00"},
                          {"UpdatedAt", ""},
                          {"uid", 9007199254740993LL},
                          {"fromConnId", "123456789"},  // digits stay text
                          {"toConnId", "'); DROP TABLE useRecords; --"},
                          {"module", "远程 \"控制\""},
                          {"note", nullptr},
                          {"status", -1}};
    const auto id = table.insert(written);
    ASSERT_TRUE(id);
    const auto read = table.selectOne(QStringLiteral("ID = ?"), {*id});
    ASSERT_TRUE(read);
    Json expected = written;
    // The null ID is the one field the database fills in; everything else must come back as
    // written.
    expected["ID"] = *id;
    // Dumped text shows differences in key order and in type, such as "123456789" against
    // 123456789.
    EXPECT_EQ(read->dump(), expected.dump());
    EXPECT_EQ(count("useRecords"), 1);
}

TEST_F(DatabaseTest, BooleansAndNullsSurviveAnUpdate) {
    RecordTable devices(*database, "devices", kDeviceRecordKeys);
    Json record = pickKeys(Json{{"uuid", "u-1"}, {"connId", "123456789"}}, kDeviceRecordKeys);
    record["isPhysicalDevice"] = true;
    const auto id = devices.insert(record);
    ASSERT_TRUE(id);
    // The record starts as true and each value differs from the one before it, so an update that
    // changed nothing would be noticed.
    for (const Json& value : {Json(false), Json(nullptr), Json(true)}) {
        record["ID"] = *id;
        record["isPhysicalDevice"] = value;
        ASSERT_TRUE(devices.update(record));
        const auto read = devices.selectOne(QStringLiteral("uuid = ?"), {QStringLiteral("u-1")});
        ASSERT_TRUE(read);
        // JSON comparison keeps booleans, numbers and null apart, so a stored 0 read back as a
        // number would not equal false.
        EXPECT_EQ((*read)["isPhysicalDevice"], value);
    }
}

TEST_F(DatabaseTest, ATransactionKeepsEveryChangeOrNone) {
    struct Case {
        const char* name;
        bool innerSucceeds;
        bool outerSucceeds;
        bool badStatement;  // a statement fails but the work does not say so
        qint64 rowsAfter;
    };
    for (const Case& c : {Case{"all succeed", true, true, false, 2},
                          Case{"inner part fails", false, true, false, 0},
                          Case{"outer part fails", true, false, false, 0},
                          Case{"a statement fails unnoticed", true, true, true, 0}}) {
        // Each case starts from empty tables, so rowsAfter counts only its own inserts: 2 when
        // both are kept, otherwise 0.
        ASSERT_TRUE(database->clear());
        const bool committed = database->transaction([&] {
            addFeedback(QStringLiteral("outer"));
            // The inner result is ignored on purpose: in the second case the outer work still
            // returns true, and yet its own row must go too.
            database->transaction([&] {
                addFeedback(QStringLiteral("inner"));
                return c.innerSucceeds;
            });
            if (c.badStatement) {
                // Breaks a NOT NULL rule while both parts report success. The transaction has to
                // notice the failure itself and undo both earlier inserts.
                database->exec(QStringLiteral("INSERT INTO feedback (accountId) VALUES (NULL)"));
            }
            return c.outerSucceeds;
        });
        // The returned value must agree with the table: true exactly when rows were kept.
        EXPECT_EQ(committed, c.rowsAfter > 0) << c.name;
        EXPECT_EQ(count("feedback"), c.rowsAfter) << c.name;
    }
}

TEST_F(DatabaseTest, AFailedStatementIsLoggedAndAnswersNothing) {
    EXPECT_FALSE(
        database->run(QStringLiteral("INSERT INTO feedback (accountId) VALUES (?)"), {QVariant()}));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("NOT NULL"))) << log[0].toStdString();
    // A failed statement must not leave the connection unable to run the next one.
    EXPECT_TRUE(addFeedback(QStringLiteral("still usable")));
}

TEST_F(DatabaseTest, ClearEmptiesEveryTableAndStartsTheIdsOver) {
    RecordTable table(*database, "useRecords", kRecordKeys);
    ASSERT_TRUE(table.insert(Json{{"uid", 1}}));
    ASSERT_TRUE(addFeedback(QStringLiteral("x")));
    ASSERT_TRUE(database->clear());
    EXPECT_EQ(count("useRecords"), 0);
    EXPECT_EQ(count("feedback"), 0);
    // The first insert took an id before clear, so getting 1 again shows that the counter was
    // reset along with the rows.
    EXPECT_EQ(table.insert(Json{{"uid", 1}}), 1);
}

}  // namespace
}  // namespace devserver
