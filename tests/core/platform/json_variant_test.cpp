// Conversion between the app's JSON values and the QVariant values plug-in channels carry.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QPoint>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <limits>
#include <string>

#include "app/core/platform/JsonVariant.h"

namespace {

using app::Json;
using app::jsonToVariant;
using app::variantToJson;

// Goes through both conversions, so a loss in either direction shows up as a difference from the
// input.
Json roundTrip(const Json& value) {
    return variantToJson(jsonToVariant(value));
}

// ---------------------------------------------------------------------------------------------
// Round trips: JSON -> QVariant -> JSON gives the same value and the same kinds of number.

struct RoundTripCase {
    const char* name;
    Json value;
};

// Runs once for each RoundTripCase listed below.
class JsonRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

// Equality alone is too weak, because Json compares numbers by value: 2 equals 2.0. Comparing the
// type as well shows whether an integer came back as a floating-point number, or a signed one as
// unsigned.
TEST_P(JsonRoundTripTest, ComesBackEqualWithTheSameType) {
    const Json& value = GetParam().value;
    const Json back = roundTrip(value);
    EXPECT_EQ(back, value) << value.dump() << " came back as " << back.dump();
    EXPECT_EQ(back.type(), value.type()) << value.dump();
}

// The integers are chosen at the edges: 9007199254740993 is 2^53 + 1, which a double cannot hold
// and would round to 9007199254740992, and the largest unsigned 64-bit value does not fit in a
// signed one. WholeDouble must not collapse to the integer 2. The names become test names, so they
// hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonRoundTripTest,
    testing::Values(
        RoundTripCase{"Null", Json()}, RoundTripCase{"True", Json(true)},
        RoundTripCase{"False", Json(false)}, RoundTripCase{"Zero", Json(0)},
        RoundTripCase{"NegativeInt", Json(-42)},
        RoundTripCase{"LargeInt64", Json(std::int64_t{9007199254740993})},
        RoundTripCase{"MaxInt64", Json(std::numeric_limits<std::int64_t>::max())},
        RoundTripCase{"MinInt64", Json(std::numeric_limits<std::int64_t>::min())},
        RoundTripCase{"MaxUint64", Json(std::numeric_limits<std::uint64_t>::max())},
        RoundTripCase{"Double", Json(3.25)}, RoundTripCase{"WholeDouble", Json(2.0)},
        RoundTripCase{"TinyDouble", Json(-1.5e-300)}, RoundTripCase{"EmptyText", Json("")},
        RoundTripCase{"UnicodeText", Json("héllo 日本語 🚀 \"quoted\"\n")},
        RoundTripCase{"EmptyObject", Json::object()}, RoundTripCase{"EmptyArray", Json::array()},
        RoundTripCase{"MixedArray", Json::array({1, "two", 3.5, false, nullptr})},
        // QVariantMap sorts its keys, so the objects here are already in key order.
        RoundTripCase{"Nested",
                      Json{{"array", Json::array({Json{{"deep", Json::array({1, 2})}}, nullptr})},
                           {"big", std::int64_t{-9007199254740993}},
                           {"flag", true},
                           {"name", "ünïcödé"},
                           {"object", Json{{"a", Json::object()}, {"b", Json::array()}}},
                           {"ratio", 0.5}}}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Callers that need a fixed key order cannot rely on it after a trip through QVariant.
TEST(JsonRoundTripTest, ObjectKeysComeBackSorted) {
    // A QVariantMap keeps its keys sorted: the entries survive, their order does not.
    const Json back = roundTrip(Json{{"type", "offer"}, {"sdp", "v=0"}, {"a", 1}});
    // The text is compared because it shows the order: type, sdp, a went in and a, sdp, type came
    // out.
    EXPECT_EQ(back.dump(), R"({"a":1,"sdp":"v=0","type":"offer"})");
}

TEST(JsonRoundTripTest, ParsedDocumentSurvives) {
    // The keys are already in sorted order, since equality of Json objects depends on key order.
    // An uppercase L sorts before a lowercase i, so sdpMLineIndex comes before sdpMid.
    const Json parsed = Json::parse(
        R"({"candidate":{"candidate":"c","sdpMLineIndex":0,"sdpMid":"0"},"ids":[1,-2,3.5]})");
    EXPECT_EQ(roundTrip(parsed), parsed);
}

// ---------------------------------------------------------------------------------------------
// JSON -> QVariant: the variant types a plug-in receives.

TEST(JsonToVariantTest, GivesTheDocumentedTypes) {
    // Plug-ins may branch on the exact type id, so it is checked instead of whether the value can
    // be converted.
    EXPECT_EQ(jsonToVariant(Json::object()).typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(jsonToVariant(Json::array()).typeId(), QMetaType::QVariantList);
    EXPECT_EQ(jsonToVariant(Json("x")).typeId(), QMetaType::QString);
    EXPECT_EQ(jsonToVariant(Json(true)).typeId(), QMetaType::Bool);
    // Even a small integer becomes a 64-bit one, so the type does not depend on the size of the
    // value.
    EXPECT_EQ(jsonToVariant(Json(-7)).typeId(), QMetaType::LongLong);
    EXPECT_EQ(jsonToVariant(Json(1.5)).typeId(), QMetaType::Double);
    // JSON null has no type to carry and becomes an invalid QVariant.
    EXPECT_FALSE(jsonToVariant(Json()).isValid());
}

TEST(JsonToVariantTest, NestedValuesAreReadable) {
    // Reads the result the way a plug-in would, with the usual QVariant accessors, and so checks
    // the values inside the containers and not just the outer type.
    const QVariant variant =
        jsonToVariant(Json{{"id", "pc-1"}, {"streams", Json::array({"s1", "s2"})}, {"index", 3}});
    const QVariantMap map = variant.toMap();
    EXPECT_EQ(map.value(QStringLiteral("id")).toString(), QStringLiteral("pc-1"));
    // The list holds generic variants; toStringList works because each of them is a text.
    EXPECT_EQ(map.value(QStringLiteral("streams")).toStringList(),
              (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
    EXPECT_EQ(map.value(QStringLiteral("index")).toInt(), 3);
    // Json holds UTF-8 bytes, which must be decoded as such to give these two characters.
    EXPECT_EQ(jsonToVariant(Json("日本")).toString(), QStringLiteral("日本"));
}

// ---------------------------------------------------------------------------------------------
// QVariant -> JSON: what the app makes of the values a plug-in sends.

TEST(VariantToJsonTest, StringListBecomesArrayOfTexts) {
    // The last element is a null QString, which must become an empty text and not a JSON null.
    const Json value =
        variantToJson(QStringList{QStringLiteral("a"), QStringLiteral("日本"), QString()});
    EXPECT_EQ(value, Json::array({"a", "日本", ""}));
}

TEST(VariantToJsonTest, HashBecomesObject) {
    // A QVariantHash has no defined order, so the checks below look up single keys instead of
    // comparing the dumped text.
    QVariantHash hash;
    hash.insert(QStringLiteral("kind"), QStringLiteral("video"));
    hash.insert(QStringLiteral("count"), 2);
    // A hash inside a hash checks that the conversion also handles this type below the top level.
    hash.insert(QStringLiteral("inner"), QVariantHash{{QStringLiteral("on"), true}});
    const Json value = variantToJson(hash);
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.size(), 3u);
    EXPECT_EQ(value["kind"], "video");
    EXPECT_EQ(value["count"], 2);
    EXPECT_EQ(value["inner"], Json({{"on", true}}));
}

// Covers signed and unsigned variants of both 32 and 64 bits, each with a value that a wrong
// conversion would change.
TEST(VariantToJsonTest, IntegersKeepTheirSign) {
    const Json negative = variantToJson(QVariant(int(-5)));
    // is_number_integer is true for unsigned numbers as well, so the next line is needed to show
    // that the value is stored as signed.
    EXPECT_TRUE(negative.is_number_integer());
    EXPECT_FALSE(negative.is_number_unsigned());
    EXPECT_EQ(negative.get<std::int64_t>(), -5);

    // 4000000000 is above the signed 32-bit maximum of 2147483647; taken as a signed int it would
    // turn into -294967296.
    const Json large = variantToJson(QVariant(uint(4000000000u)));
    EXPECT_TRUE(large.is_number_unsigned());
    EXPECT_EQ(large.get<std::uint64_t>(), 4000000000u);

    // The magnitude is 2^53 + 1, so a detour through double would lose the last digit.
    EXPECT_EQ(variantToJson(QVariant::fromValue<qint64>(-9007199254740993)).get<std::int64_t>(),
              -9007199254740993);
    // All 64 bits are set, so reading this as a signed number would give -1.
    EXPECT_EQ(variantToJson(QVariant::fromValue<quint64>(std::numeric_limits<quint64>::max()))
                  .get<std::uint64_t>(),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(VariantToJsonTest, FloatBecomesDouble) {
    // 1.25 has an exact binary form, so widening it from float to double changes nothing and an
    // exact comparison is possible. A value such as 0.1f would not equal 0.1.
    const Json value = variantToJson(QVariant(1.25f));
    EXPECT_TRUE(value.is_number_float());
    EXPECT_EQ(value.get<double>(), 1.25);
}

TEST(VariantToJsonTest, ByteArrayBecomesItsText) {
    // The bytes c3 a9 are the UTF-8 form of é. They must come through as text, not as base64 or a
    // list of numbers.
    const Json value = variantToJson(QByteArray("h\xc3\xa9llo"));
    ASSERT_TRUE(value.is_string());
    EXPECT_EQ(value.get<std::string>(), "h\xc3\xa9llo");
}

// Types without a JSON counterpart fall back to their text form if they have one, and to null
// otherwise. A value is therefore dropped quietly, without an error.
TEST(VariantToJsonTest, OtherTypesBecomeTextOrNull) {
    // A date has a text form.
    EXPECT_EQ(variantToJson(QDate(2024, 3, 9)), "2024-03-09");
    // A point has none.
    EXPECT_TRUE(variantToJson(QPoint(1, 2)).is_null());
    // Nothing, or an explicit null pointer, is null.
    EXPECT_TRUE(variantToJson(QVariant()).is_null());
    // Unlike the empty QVariant above, this one is valid and has a type of its own, so it needs a
    // check of its own.
    EXPECT_TRUE(variantToJson(QVariant::fromValue(nullptr)).is_null());
}

}  // namespace
