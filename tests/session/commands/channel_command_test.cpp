// The wire form of control commands.
#include <gtest/gtest.h>

#include "app/session/commands/ChannelCommand.h"

namespace {

using app::Json;

TEST(ChannelCommand, EncodesTheFourKeysInOrderWithVersionTwo) {
    Json data = Json::object();
    data["width"] = 2560.0;
    data["height"] = 1440.0;
    // Whole doubles keep their ".0", and the version goes out as the string "2", not as a number.
    EXPECT_EQ(app::encodeChannelCommand("base", "screenSize", data).toStdString(),
              R"({"type":"base","cmd":"screenSize","data":{"width":2560.0,"height":1440.0},)"
              R"("version":"2"})");
    // An empty string is still data: the key is written and not left out.
    EXPECT_EQ(app::encodeChannelCommand("system", "powerDown", Json("")).toStdString(),
              R"({"type":"system","cmd":"powerDown","data":"","version":"2"})");
}

TEST(ChannelCommand, ReadsKeysByNameAndMissingOrNullAsAbsent) {
    // The keys come in another order than the encoder writes, and a null type must read the same
    // as a missing one.
    const auto command = app::parseChannelCommand(
        R"({"version":"2","data":{"item":"allowShell"},"cmd":"checkPermission","type":null})");
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->type);
    EXPECT_EQ(command->cmd, QStringLiteral("checkPermission"));
    EXPECT_EQ(command->version, QStringLiteral("2"));
    ASSERT_TRUE(command->data);
    EXPECT_EQ((*command->data)["item"], "allowShell");

    // A command without cmd and version is still accepted, and its data may be a bare string
    // instead of an object.
    const auto older = app::parseChannelCommand(R"({"type":"cmd","data":"_requestScreen"})");
    ASSERT_TRUE(older);
    EXPECT_FALSE(older->version);
    EXPECT_FALSE(older->cmd);
    EXPECT_EQ(older->data, Json("_requestScreen"));
}

TEST(ChannelCommand, DropsWhatIsNotACommand) {
    // One value of the wrong kind drops the whole command, not just that key: a numeric version is
    // refused even beside a valid cmd. Valid JSON that isn't an object is refused as well.
    for (const char* text :
         {"", "not json", "[1,2]", "\"text\"", R"({"type":1,"cmd":"x"})",
          R"({"cmd":["startScreen"],"version":"2"})", R"({"cmd":"startScreen","version":2})"}) {
        EXPECT_FALSE(app::parseChannelCommand(QString::fromUtf8(text))) << text;
    }
}

}  // namespace
