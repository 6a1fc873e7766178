// The device form's checks and the texts of the result toast.
#include <gtest/gtest.h>

#include "app/pages/device/detail/DeviceEditRules.h"

namespace {

using app::DeviceEditCheck;
using Field = DeviceEditCheck::Field;

// Runs the form's rules on tables of cases, with no page or server involved. One function says
// which field is refused and with what message, one tells the untouched mask from a typed
// password, and one turns a server's answer into an outcome and its toast text. Rows sit on both
// sides of each limit, and SCOPED_TRACE puts the row's label into a failure.
TEST(DeviceEditRules, NameFirstThenPassword) {
    struct Case {
        const char* what;
        QString name;
        QString password;
        Field refused;
        QString message;
    };
    // Both are exactly at their limit, so one character more makes 41 and 21. The name uses a
    // character of three UTF-8 bytes: 120 bytes pass, so the limit counts characters.
    const QString name40(40, QChar(u'名'));
    const QString pwd20(20, QLatin1Char('7'));
    const std::vector<Case> cases{
        {"both fine, password unchanged", "Office", "******", Field::None, ""},
        {"one-character name", "A", "1", Field::None, ""},
        {"40-character name, 20-character password", name40, pwd20, Field::None, ""},
        {"empty name", "", "1234", Field::Name, "名称填写不规范"},
        {"41-character name", name40 + "x", "1234", Field::Name, "名称填写不规范"},
        {"name checked before the password", "", "", Field::Name, "名称填写不规范"},
        {"empty password", "Office", "", Field::Password, "连接密码填写不规范"},
        {"21-character password", "Office", pwd20 + "8", Field::Password, "连接密码填写不规范"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceEditCheck check = app::checkDeviceEdit(c.name, c.password);
        EXPECT_EQ(check.refused, c.refused);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.accepted(), c.refused == Field::None);
    }
}

// The match is exact: five or seven asterisks, or a leading space, already count as a typed
// password.
TEST(DeviceEditRules, OnlyTheSixAsterisksKeepThePassword) {
    EXPECT_TRUE(app::keepsConnPwd("******"));
    for (const QString& typed : {"*****", "*******", "123456", " ******", ""}) {
        EXPECT_FALSE(app::keepsConnPwd(typed)) << typed.toStdString();
    }
}

TEST(DeviceEditRules, TheToastNamesTheOutcomeAndTheServersReason) {
    struct Case {
        const char* what;
        std::optional<app::Json> answer;
        bool succeeded;
        QString text;
    };
    // Success needs the number 0. The text "0" is a failure, but its msg is still added, giving
    // "修改失败!x". On success the server's msg is dropped; without a usable msg the failure text
    // stands alone.
    const std::vector<Case> cases{
        {"code 0", app::Json{{"code", 0}, {"data", app::Json::object()}, {"msg", "更新成功"}}, true,
         "修改成功!"},
        {"code 7 with reason", app::Json{{"code", 7}, {"data", nullptr}, {"msg", "无权操作"}},
         false, "修改失败!无权操作"},
        {"code 7 without msg", app::Json{{"code", 7}}, false, "修改失败!"},
        {"no answer", std::nullopt, false, "修改失败!"},
        {"code as text", app::Json{{"code", "0"}, {"msg", "x"}}, false, "修改失败!x"},
        {"not a map", app::Json::array(), false, "修改失败!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::ActionOutcome outcome = app::actionOutcome(c.answer, "修改成功!", "修改失败!");
        EXPECT_EQ(outcome.succeeded, c.succeeded);
        EXPECT_EQ(outcome.text, c.text);
    }
}

}  // namespace
