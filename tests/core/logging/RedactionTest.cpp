/*
 * Passes JSON through the redaction and compares the outcome as text. A value is replaced by "***"
 * because of the key it sits under, whatever its own content, and the search goes down through
 * maps and lists. The later tests cover the text form meant for logs, including strings that JSON
 * cannot normally carry.
 */
#include <gtest/gtest.h>

#include "app/core/logging/Redaction.h"

namespace {

using app::Json;

TEST(RedactionTest, HidesSecretValuesAtAnyDepthAndKeepsTheRest) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // A key must match as a whole, in any letter case: "X-Token" is hidden, while "tokenType",
    // "x-tokens" and "pwd" are not. A null under a secret key stays null, and the word "token" or
    // "password" standing as a value is left alone.
    const Case cases[] = {
        {R"({"user":"amy","password":"p"})", R"({"user":"amy","password":"***"})"},
        {R"({"x-token":"a","password":"b","newPassword":"c","smsCode":"d","token":"e",)"
         R"("connPwd":"f","cryptConnPwd":"g"})",
         R"({"x-token":"***","password":"***","newPassword":"***","smsCode":"***",)"
         R"("token":"***","connPwd":"***","cryptConnPwd":"***"})"},
        {R"({"data":{"unregistered":false,"appToken":"t","nickName":"n"}})",
         R"({"data":{"unregistered":false,"appToken":"***","nickName":"n"}})"},
        {R"({"data":{"login":{"token":"t","name":"n"}}})",
         R"({"data":{"login":{"token":"***","name":"n"}}})"},
        {R"({"devices":[{"id":1,"connPwd":"x"},{"cryptConnPwd":"y","id":2}]})",
         R"({"devices":[{"id":1,"connPwd":"***"},{"cryptConnPwd":"***","id":2}]})"},
        {R"([{"smsCode":"1234"},[{"token":"t"}],5,"token"])",
         R"([{"smsCode":"***"},[{"token":"***"}],5,"token"])"},
        // A secret holding a map or a number is hidden as a whole.
        {R"({"password":{"old":"a","new":"b"},"smsCode":123456})",
         R"({"password":"***","smsCode":"***"})"},
        {R"({"token":null,"name":null})", R"({"token":null,"name":null})"},
        {R"({"X-Token":"abc","PASSWORD":"p"})", R"({"X-Token":"***","PASSWORD":"***"})"},
        {R"({"tokenType":"Bearer","passwordHint":"h","x-tokens":"v","pwd":"w"})",
         R"({"tokenType":"Bearer","passwordHint":"h","x-tokens":"v","pwd":"w"})"},
        {R"({"z":1,"token":"t","a":{"y":2,"b":3}})", R"({"z":1,"token":"***","a":{"y":2,"b":3}})"},
        {R"("password")", R"("password")"},
        {R"({})", R"({})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Both sides are dumped by the same code, so spacing cannot differ, while the order of the
        // keys still counts.
        EXPECT_EQ(app::redactSecrets(Json::parse(c.input)).dump(), Json::parse(c.expected).dump());
    }
}

// The redaction works on a copy, so a caller can log a body and still send the real one.
TEST(RedactionTest, LeavesTheOriginalUntouched) {
    const Json original = Json::parse(R"({"body":{"password":"secret"}})");
    const Json redacted = app::redactSecrets(original);
    EXPECT_EQ(original["body"]["password"], "secret");
    EXPECT_EQ(redacted["body"]["password"], "***");
}

TEST(RedactionTest, DumpIsCompactRedactedText) {
    const Json value = Json::parse(R"({"phone":"123","smsCode":"9999"})");
    EXPECT_EQ(app::redactedDump(value), R"({"phone":"123","smsCode":"***"})");
}

TEST(RedactionTest, DumpSurvivesTextThatIsNotUtf8) {
    Json value = Json::object();
    // The byte 0xff never occurs in UTF-8, and the JSON library's dump throws on such text by
    // default. Logging must not fail for that reason, so redactedDump has to handle it.
    value["name"] = std::string("bad \xff byte");
    value["token"] = std::string("\xfe");
    std::string text;
    ASSERT_NO_THROW(text = app::redactedDump(value));
    EXPECT_NE(text.find(R"("token":"***")"), std::string::npos) << text;
    // The bad byte must not pass through to the log text either.
    EXPECT_EQ(text.find('\xff'), std::string::npos) << text;
}

}  // namespace
