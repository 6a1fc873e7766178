// Reading the controller's key objects.
#include <gtest/gtest.h>

#include <string>

#include "native/tminput/src/common/KeyCommand.h"

namespace tminput {
namespace {

TEST(KeyCommandParsing, ReadsNameDirectionAndEveryFlag) {
    // The two raw string pieces join into one JSON text. In the expected flags the first value is
    // Ctrl and the last is Meta.
    EXPECT_EQ(parseKeyCommand(R"({"LogicalKey":"C","Type":"down","Ctrl":true,"Shift":false,)"
                              R"("Alt":false,"Meta":true})"),
              (KeyCommand{"C", KeyDirection::Down, {true, false, false, true}}));
    // Every flag has the opposite value from the case above, so a flag stuck at true or false
    // fails one of the two. The members also come in another order, which must not matter.
    EXPECT_EQ(parseKeyCommand(R"({"Meta":false,"Alt":true,"Shift":true,"Ctrl":false,)"
                              R"("Type":"up","LogicalKey":"num."})"),
              (KeyCommand{"num.", KeyDirection::Up, {false, true, true, false}}));
    // Members the library does not use are no reason to drop the key.
    EXPECT_EQ(parseKeyCommand(R"({"LogicalKey":"l","Type":"down","Ctrl":false,"Shift":false,)"
                              R"("Alt":false,"Meta":false,"Extra":[1,2]})"),
              (KeyCommand{"l", KeyDirection::Down, {}}));
}

TEST(KeyCommandParsing, AnythingButAWellTypedObjectWithANameGivesNothing) {
    // All four flags are present and valid here, so a case built with this text can only be
    // refused for what stands around it.
    const std::string flags = R"("Ctrl":false,"Shift":false,"Alt":false,"Meta":false)";
    // The list needs a single element type: a literal plus flags is already a std::string, and the
    // other literals are wrapped to match.
    for (const std::string& text : {
             // In turn these are texts that hold no object, bad names, bad directions, bad flags,
             // and an object cut short or followed by more text. Values are not converted: a Ctrl
             // of 0 or "true" refuses the whole command instead of counting as false or true, and
             // so does a missing Meta.
             std::string(""),
             std::string("not json"),
             std::string("null"),
             std::string(R"(["A","down"])"),
             std::string(R"("A")"),
             R"({"LogicalKey":null,"Type":"down",)" + flags + "}",
             R"({"LogicalKey":"","Type":"down",)" + flags + "}",
             R"({"LogicalKey":65,"Type":"down",)" + flags + "}",
             R"({"Type":"down",)" + flags + "}",
             R"({"LogicalKey":"A",)" + flags + "}",
             R"({"LogicalKey":"A","Type":"press",)" + flags + "}",
             R"({"LogicalKey":"A","Type":"DOWN",)" + flags + "}",
             R"({"LogicalKey":"A","Type":true,)" + flags + "}",
             std::string(R"({"LogicalKey":"A","Type":"down","Ctrl":"true","Shift":false,)"
                         R"("Alt":false,"Meta":false})"),
             std::string(R"({"LogicalKey":"A","Type":"down","Ctrl":0,"Shift":false,)"
                         R"("Alt":false,"Meta":false})"),
             std::string(R"({"LogicalKey":"A","Type":"down","Ctrl":false,"Shift":false,)"
                         R"("Alt":false})"),
             R"({"LogicalKey":"A","Type":"down",)" + flags,  // cut short
             R"({"LogicalKey":"A","Type":"down",)" + flags + "} trailing",
         }) {
        EXPECT_EQ(parseKeyCommand(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace tminput
