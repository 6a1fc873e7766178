// The bounded JSON reader: the nesting scan agrees with the parser on what is a bracket, and a
// text deeper than the limit is refused before anything recursive can touch it.
#include <gtest/gtest.h>

#include <string>

#include "app/core/json/BoundedJson.h"

namespace {

using app::jsonNesting;
using app::JsonTextFault;
using app::parseBoundedJson;

// Arrays in arrays, `levels` deep.
std::string nested(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Objects in objects, `levels` deep: {"k":{"k":{}}} is 3.
std::string nestedObjects(int levels) {
    std::string text;
    for (int i = 1; i < levels; ++i) {
        text += "{\"k\":";
    }
    return text + "{}" + std::string(levels - 1, '}');
}

TEST(JsonNesting, CountsBracketsOutsideStringsOnly) {
    struct Case {
        std::string text;
        int depth;
    };
    const Case cases[] = {
        {"", 0},
        {"42", 0},
        {R"("[[[{{{")", 0},
        {"[]", 1},
        {"{}", 1},
        {"[[], [], {}]", 2},
        {R"({"a":[{"b":[1]}]})", 4},
        // An escaped quote does not end the string; an escaped backslash does not escape the quote.
        {R"(["\"[[[", []])", 2},
        {R"(["\\", [[]]])", 3},
        {R"({"k\\\"[":{"x":"]]]"}})", 2},
        {R"(["\u005b\u005b", [1]])", 2},
        // Unbalanced closes do not go below zero, so what follows is still counted.
        {"]]]][[", 2},
        // Siblings do not add up: the deepest branch counts.
        {"[[[]],[[]],[[]]]", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonNesting(c.text, 100), c.depth) << c.text;
    }
}

TEST(JsonNesting, StopsJustPastTheLimit) {
    const std::string deep(30000, '[');
    EXPECT_EQ(jsonNesting(deep, 32), 33);
    EXPECT_EQ(jsonNesting(nested(32), 32), 32);
    // An unterminated string hides everything after it: the parser refuses such a text anyway.
    EXPECT_EQ(jsonNesting("\"" + deep, 32), 0);
}

TEST(BoundedJson, ReadsUpToTheLimitAndRefusesOneLevelMore) {
    for (const auto& build : {nested, nestedObjects}) {
        const std::string atLimit = build(app::kMaxJsonNesting);
        const auto accepted = parseBoundedJson(atLimit);
        EXPECT_TRUE(accepted.ok()) << atLimit;
        EXPECT_TRUE(accepted.value.is_structured());
        EXPECT_EQ(accepted.faultText(), "");

        const std::string beyond = build(app::kMaxJsonNesting + 1);
        const auto refused = parseBoundedJson(beyond);
        EXPECT_EQ(refused.fault, JsonTextFault::TooDeep) << beyond;
        EXPECT_TRUE(refused.value.is_discarded());
        EXPECT_EQ(refused.faultText(), "nested deeper than 32 levels");
    }
}

TEST(BoundedJson, RefusesDeepTextsOfEveryShapeWithoutOverflowingTheStack) {
    const std::string mixed = [] {
        std::string text;
        for (int i = 0; i < 15000; ++i) {
            text += "[{\"a\":";
        }
        return text + "1";
    }();
    for (const std::string& text :
         {nested(30000), nestedObjects(30000), mixed, std::string(1 << 20, '[')}) {
        const auto read = parseBoundedJson(text);
        EXPECT_EQ(read.fault, JsonTextFault::TooDeep);
        EXPECT_TRUE(read.value.is_discarded());
    }
}

TEST(BoundedJson, TellsTextsThatAreNotJsonFromDeepOnes) {
    for (const std::string& text :
         {std::string(), std::string("{\"a\":"), std::string("[1,2"), std::string("nul"),
          std::string("{\"a\":1}x"), std::string("\"\xff\xfe\""), std::string("[\"a\0b\"]", 7),
          std::string("{}\0", 3), std::string("{\"a\":1}\0{\"b\":2}", 15), std::string("1e400"),
          std::string("[\"\\ud800\"]")}) {
        const auto read = parseBoundedJson(text);
        EXPECT_EQ(read.fault, JsonTextFault::NotJson) << text;
        EXPECT_EQ(read.faultText(), "not JSON");
    }
}

TEST(BoundedJson, ReadsFromByteContainersAndWithAnotherLimit) {
    const std::vector<char> bytes{'[', '[', '1', ']', ']'};
    EXPECT_EQ(parseBoundedJson(bytes).value, nlohmann::ordered_json::parse("[[1]]"));
    EXPECT_TRUE(parseBoundedJson(std::string("[[1]]"), 2).ok());
    const auto refused = parseBoundedJson(std::string("[[[1]]]"), 2);
    EXPECT_EQ(refused.fault, JsonTextFault::TooDeep);
    EXPECT_EQ(refused.faultText(), "nested deeper than 2 levels");
}

TEST(BoundedJson, KeepsKeyOrderAndLargeFlatValues) {
    const std::string big(1 << 20, 'x');
    const auto read = parseBoundedJson("{\"z\":1,\"a\":\"" + big + "\"}");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value.begin().key(), "z");
    EXPECT_EQ(read.value["a"].get_ref<const std::string&>().size(), big.size());
}

}  // namespace
