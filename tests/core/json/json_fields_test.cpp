// The one reader of text fields: what counts as absent, as text and as a value of the wrong kind.
#include <gtest/gtest.h>

#include "app/core/json/JsonFields.h"

namespace {

using app::Json;
using app::TextField;

// For the kinds Absent and WrongKind the expected text is empty.
struct FieldCase {
    const char* label;
    const char* object;  // JSON text of the value read from
    TextField::Kind kind;
    const char* text;
};

class ReadTextField : public testing::TestWithParam<FieldCase> {};

// Runs both readers on the same input. readTextField() tells a missing field from one of the wrong
// kind, while textField() gives nothing in either case and a value only for real text.
TEST_P(ReadTextField, SortsTheFieldAndKeepsTheTextExactly) {
    const FieldCase& c = GetParam();
    const TextField field = app::readTextField(Json::parse(c.object), "key");
    EXPECT_EQ(field.kind, c.kind);
    EXPECT_EQ(field.text, QString::fromUtf8(c.text));
    EXPECT_EQ(field.wrongKind(), c.kind == TextField::Kind::WrongKind);
    const std::optional<QString> text = app::textField(Json::parse(c.object), "key");
    ASSERT_EQ(text.has_value(), c.kind == TextField::Kind::Text);
    if (text) {
        EXPECT_EQ(*text, QString::fromUtf8(c.text));
    }
}

// An empty string is still Text, whereas null counts as missing. If the outer value is not a map
// there is no field to be of the wrong kind, so the result is Absent, even for a list that
// contains "key". A map under the key is WrongKind: the reader does not go down to the inner
// "key".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTextField,
    testing::Values(
        FieldCase{"Text", R"({"key": "a b"})", TextField::Kind::Text, "a b"},
        FieldCase{"EmptyText", R"({"key": ""})", TextField::Kind::Text, ""},
        FieldCase{"NonAsciiText", R"({"key": "\u672c\u673a"})", TextField::Kind::Text, "本机"},
        FieldCase{"AmongOthers", R"({"a": 1, "key": "x", "b": null})", TextField::Kind::Text, "x"},
        FieldCase{"Missing", R"({"other": "x"})", TextField::Kind::Absent, ""},
        FieldCase{"Null", R"({"key": null})", TextField::Kind::Absent, ""},
        FieldCase{"Number", R"({"key": 7})", TextField::Kind::WrongKind, ""},
        FieldCase{"Boolean", R"({"key": true})", TextField::Kind::WrongKind, ""},
        FieldCase{"Map", R"({"key": {"key": "x"}})", TextField::Kind::WrongKind, ""},
        FieldCase{"List", R"({"key": ["x"]})", TextField::Kind::WrongKind, ""},
        FieldCase{"NotAMapButAList", R"(["key", "x"])", TextField::Kind::Absent, ""},
        FieldCase{"NotAMapButAText", R"("key")", TextField::Kind::Absent, ""},
        FieldCase{"NotAMapButNull", "null", TextField::Kind::Absent, ""}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.label); });

// Tries a longer key, a shorter one and one that differs only in case; none of them may stand in
// for "key".
TEST(ReadTextField, KeyIsMatchedWhole) {
    const Json object = Json::parse(R"({"keys": "a", "ke": "b", "Key": "c"})");
    EXPECT_EQ(app::readTextField(object, "key").kind, TextField::Kind::Absent);
}

}  // namespace
