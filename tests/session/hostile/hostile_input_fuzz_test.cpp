// Generated hostile input against the app's readers of what a peer or a server sends: the
// signalling message, the control command with both routing tables, and the typed readers of the
// values they pass on (device record, chat line, pointer event, session description, candidate).
// Nothing may crash or hang; what is not ours is refused with a reason for the log.
#include <gtest/gtest.h>

#include <QString>

#include "app/core/json/BoundedJson.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/models/RecordFields.h"
#include "app/session/chat/ChatMessage.h"
#include "app/session/commands/CommandRoutes.h"
#include "app/session/host/HostInputRules.h"
#include "app/session/setup/SessionRules.h"
#include "app/session/signalling/SignedMessage.h"
#include "tests/support/hostile_cases.h"

namespace {

using app::Json;
using tmtest::HostileJson;
using K = Json::value_t;
using namespace tmtest::hostile;

// Feeds the readers two kinds of bad input: texts that cannot be read as a whole, and well-formed
// texts in which one value has the wrong type. For the second kind a test builds a valid object,
// puts kHole in one field, and HostileJson::frame sets the generated text in its place, so a
// refusal can be pinned on that field. The tests draw from the shared generator in rounds. Where a
// bad value may spoil the text itself, the typed reader is checked only if parsing succeeded.
// Control commands go through parseChannelCommand, then routeCommand, then the record reader.
class HostileInputFuzz : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each test starts again from kSeed and does
    // not depend on which tests ran before it.
    HostileJson gen{kSeed};
};

TEST_F(HostileInputFuzz, SignallingFramesThatAreNotReadableAreRefusedWithAReason) {
    for (int round = 0; round < kRounds; ++round) {
        for (const HostileText& frame : unreadableSignalFrames(gen)) {
            SCOPED_TRACE(frame.describe(round));
            // Declared inside the loop so that a reason left by an earlier frame cannot satisfy
            // the check below.
            QString error;
            EXPECT_FALSE(app::readMessage(bytesOf(frame.text), &error));
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST_F(HostileInputFuzz, SignallingDataOfTheWrongTypeReadsAsNothing) {
    const QString self = QStringLiteral("111222333");
    for (int round = 0; round < kRounds; ++round) {
        // Only "to" is spoiled; the other fields stay plain strings, so they cannot be the cause
        // of the result.
        const Json auth = Json{{"to", HostileJson::kHole}, {"from", "444"}, {"session_id", "s"}};
        const auto to = app::readMessage(bytesOf(HostileJson::frame(
            Json{{"type", "auth"}, {"data", auth}}, gen.wrongValueText(K::string))));
        if (to) {  // an out-of-range number makes the whole text unreadable instead
            EXPECT_FALSE(app::addressedTo(to->data, self));
        }
        for (const char* key : {"from", "session_id", "media", "cryptConnPwd"}) {
            const auto message = app::readMessage(bytesOf(
                HostileJson::frame(Json{{"type", "offer"}, {"data", {{key, HostileJson::kHole}}}},
                                   gen.wrongValueText(K::string))));
            if (message) {
                // Qt compares a null and an empty QString as equal, so the reader may return
                // either.
                EXPECT_EQ(app::dataText(message->data, key), QString()) << key;
            }
        }
        for (const char* key : {"sdp", "type"}) {
            // Rebuilt for each key: with "sdp" spoiled, "type" is still "offer", and the other way
            // round.
            Json description{{"sdp", "v=0"}, {"type", "offer"}};
            description[key] = HostileJson::kHole;
            const auto read = app::parseBoundedJson(
                HostileJson::frame(description, gen.wrongValueText(K::string)));
            if (read.ok()) {
                EXPECT_FALSE(app::sessionDescriptionFrom(read.value)) << key;
            }
        }
        // The kind is the type the field must have, and the generator is asked for something else.
        // The line index is the one field here that must be an integer.
        for (const auto& [key, kind] :
             {std::pair{"candidate", K::string}, std::pair{"sdpMid", K::string},
              std::pair{"sdpMLineIndex", K::number_integer}}) {
            Json candidate{{"candidate", "candidate:1"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}};
            candidate[key] = HostileJson::kHole;
            const std::string text = HostileJson::frame(candidate, gen.wrongValueText(kind));
            const auto read = app::parseBoundedJson(text);
            if (read.ok()) {
                // Generated values can be long, so a failure shows at most the first 120
                // characters.
                EXPECT_FALSE(app::iceCandidateFrom(read.value)) << text.substr(0, 120);
            }
        }
    }
}

TEST_F(HostileInputFuzz, ControlFramesThatAreNotReadableAreRefusedWithAReason) {
    for (int round = 0; round < kRounds; ++round) {
        for (const HostileText& frame : unreadableControlFrames(gen)) {
            SCOPED_TRACE(frame.describe(round));
            QString error;
            EXPECT_FALSE(app::parseChannelCommand(textOf(frame.text), &error));
            EXPECT_FALSE(error.isEmpty());
        }
        // On the channel, text arrives decoded: bytes that are not UTF-8 are already replaced,
        // so such a frame may be read, but never with the bytes it came with.
        const std::string spoiled =
            gen.brokenText(validControlFrame(), HostileJson::Breakage::InvalidUtf8);
        if (const auto command = app::parseChannelCommand(textOf(spoiled))) {
            // A refusal passes as well; but a frame that is read must still name the command of
            // the valid frame.
            EXPECT_EQ(command->cmd, QStringLiteral("startScreen"));
        }
    }
}

TEST_F(HostileInputFuzz, OlderDataTextThatIsNotJsonGoesOnWithoutDataAndWithTheReason) {
    for (int round = 0; round < kRounds; ++round) {
        for (const HostileText& frame : olderFramesWithUnreadableDataText(gen)) {
            SCOPED_TRACE(frame.describe(round));
            auto command = app::parseChannelCommand(textOf(frame.text));
            ASSERT_TRUE(command);
            // The command is moved into the router, so it must not be used after this line.
            const auto routed = app::routeCommand(std::move(*command));
            ASSERT_TRUE(routed);
            // Bad data text does not stop the routing: the command arrives with no data, and
            // dataError tells that apart from a command that came without any.
            EXPECT_FALSE(routed->data);
            EXPECT_FALSE(routed->dataError.isEmpty());
        }
    }
}

TEST_F(HostileInputFuzz, DeviceRecordsWithAFieldOfTheWrongTypeAreRefusedNamingIt) {
    for (int round = 0; round < kRounds; ++round) {
        // One field is drawn per round, so the coverage of the fields grows with kRounds.
        const auto& [key, kind] = gen.pick(kDeviceRecordFields);
        const std::string text = remoteDeviceInfoWithField(key, gen.wrongValueText(kind));
        SCOPED_TRACE(describeText(text, round));
        auto command = app::parseChannelCommand(textOf(text));
        if (!command) {
            continue;  // a number beyond every range: the frame itself is refused
        }
        const auto routed = app::routeCommand(std::move(*command));
        // The record reader needs the data, and dereferencing an empty optional is undefined, so
        // the test stops here if it is absent.
        ASSERT_TRUE(routed && routed->data);
        const auto record = app::readRecord<app::DeviceRecord>(*routed->data);
        EXPECT_FALSE(record.value);
        // The reason has to name the spoiled key; a general message would not show which field was
        // wrong.
        EXPECT_NE(record.error.find(key), std::string::npos) << record.error;
    }
}

TEST_F(HostileInputFuzz, ChatLinesAndPointerEventsWithAFieldOfTheWrongTypeAreRefused) {
    for (int round = 0; round < kRounds; ++round) {
        const auto& [chatKey, chatKind] = gen.pick(kChatFields);
        // The valid line has "type" as a number and the rest as strings, the timestamp included.
        Json chat{
            {"idFrom", "1"}, {"idTo", "2"}, {"timestamp", "3"}, {"content", "hi"}, {"type", 0}};
        chat[chatKey] = HostileJson::kHole;
        const auto chatRead =
            app::parseBoundedJson(HostileJson::frame(chat, gen.wrongValueText(chatKind)));
        if (chatRead.ok()) {
            EXPECT_FALSE(app::readChatMessage(chatRead.value)) << chatKey;
        }

        // Takes a copy of the pointer to a string literal. A reference into the temporary vector
        // would dangle after this statement.
        const char* mouseKey = gen.pick(std::vector<const char*>{"mask", "x", "y"});
        Json mouse{{"mask", 1}, {"x", 10}, {"y", 20}};
        mouse[mouseKey] = HostileJson::kHole;
        const auto mouseRead =
            app::parseBoundedJson(HostileJson::frame(mouse, gen.wrongValueText(K::number_float)));
        if (mouseRead.ok()) {
            // The unspoiled values, x 10 and y 20, lie well within 1920 by 1080, so a refusal does
            // not come from the position.
            EXPECT_FALSE(app::mouseInputArgs(mouseRead.value, QSize(1920, 1080))) << mouseKey;
        }
    }
}

}  // namespace
