// Chat lines as they travel.
#include <gtest/gtest.h>

#include <limits>

#include "app/session/chat/ChatMessage.h"

namespace {

using app::Json;

TEST(ChatMessage, WritesTheKeysInOrderAndReadsThemBack) {
    const app::ChatMessage line =
        app::systemChatLine("111", "222", 1700000000123, QStringLiteral("连接成功"));
    // The timestamp goes in as an integer and comes out as text, while type stays a number.
    const Json json = app::chatMessageJson(line);
    // Comparing the whole dump makes the order of the keys count as well as their values.
    EXPECT_EQ(json.dump(), R"({"idFrom":"111","idTo":"222","timestamp":"1700000000123",)"
                           R"("content":"连接成功","type":0})");
    EXPECT_EQ(app::readChatMessage(json), line);
}

TEST(ChatMessage, RefusesIllTypedMessages) {
    const Json good =
        Json::parse(R"({"idFrom":"1","idTo":"2","timestamp":"3","content":"hi","type":1})");
    EXPECT_TRUE(app::readChatMessage(good));
    // Each pass drops one key from a fresh copy, so a refusal can only be due to that key.
    for (const char* key : {"idFrom", "idTo", "timestamp", "content", "type"}) {
        Json missing = good;
        missing.erase(key);
        EXPECT_FALSE(app::readChatMessage(missing)) << key;
    }
    Json numericTime = good;
    numericTime["timestamp"] = 3;
    EXPECT_FALSE(app::readChatMessage(numericTime));
    Json textType = good;
    textType["type"] = "0";
    EXPECT_FALSE(app::readChatMessage(textType));
    // A bare string is valid JSON but has no keys to read.
    EXPECT_FALSE(app::readChatMessage(Json("hi")));
}

TEST(ChatMessage, RefusesATypeBeyondTheRangeOfAnInt) {
    const Json good =
        Json::parse(R"({"idFrom":"1","idTo":"2","timestamp":"3","content":"hi","type":1})");
    // The first two lie one step outside a 32-bit int. A plain narrowing cast would turn the last
    // into -1, an ordinary-looking type.
    for (const char* type : {"2147483648", "-2147483649", "9223372036854775807",
                             "-9223372036854775808", "18446744073709551615"}) {
        Json wide = good;
        wide["type"] = Json::parse(type);
        EXPECT_FALSE(app::readChatMessage(wide)) << type;
    }
    for (const int type : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        Json edge = good;
        edge["type"] = type;
        // Stops here on an empty result, because the next line dereferences it.
        ASSERT_TRUE(app::readChatMessage(edge)) << type;
        EXPECT_EQ(app::readChatMessage(edge)->type, type);
    }
}

}  // namespace
