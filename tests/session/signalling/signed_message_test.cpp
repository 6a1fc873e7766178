/*
 * Checks the pure functions behind signalling: the timestamp, the text that gets signed, the
 * complete message, reading a received message, and turning a TURN answer into an ICE
 * configuration. Most expectations are exact strings, because a signature only verifies if both
 * sides produce the same bytes. One test makes a real signature and verifies it as a receiver
 * would.
 */
#include <gtest/gtest.h>

#include "app/session/signalling/IceConfig.h"
#include "app/session/signalling/SignedMessage.h"
#include "plugins/rsa/rsa_ops.h"
#include "tests/core/crypto/CryptoFixture.h"

namespace {

using app::Json;

TEST(SignedMessage, TimestampIsMillisecondsAsText) {
    // The input is in microseconds and the division truncates: the last digits 456 are cut off,
    // and 999 µs become 0 ms, not 1.
    EXPECT_EQ(app::messageTimestamp(1765940000123456), "1765940000123");
    EXPECT_EQ(app::messageTimestamp(999), "0");
}

TEST(SignedMessage, TextKeepsKeyOrderAndCompactData) {
    const Json data{
        {"to", "222"}, {"from", "111"}, {"cryptConnPwd", "$2a$10$x"}, {"session_id", "222-111"}};
    // The timestamp follows the compact JSON directly, without a separator. The keys stay in the
    // order they were given; sorted ones would put "cryptConnPwd" first.
    EXPECT_EQ(app::signingInput(data, "1700000000000"),
              R"({"to":"222","from":"111","cryptConnPwd":"$2a$10$x","session_id":"222-111"})"
              "1700000000000");
    EXPECT_EQ(app::signedMessageText("auth", data, "1700000000000", "c2ln"),
              R"({"type":"auth","data":{"to":"222","from":"111","cryptConnPwd":"$2a$10$x",)"
              R"("session_id":"222-111"},"ts":"1700000000000","sign":"c2ln"})");
}

class SignedMessageSignature : public tmtest::CryptoFixture {};

TEST_F(SignedMessageSignature, VerifiesWithThePublicKeyAndBreaksWithAnyChange) {
    loadKeyPair();
    const Json data{{"name", "123456789"}, {"id", "123456789"}, {"user_agent", "test"}};
    const QString ts = "1700000000000";
    const auto sign =
        tmtest::await(crypto_.signText(QString::fromStdString(app::signingInput(data, ts))));
    ASSERT_TRUE(sign);
    const std::string text = app::signedMessageText("new", data, ts, *sign);

    // A receiver checks the signature over the "data" text as sent, then "ts".
    const Json received = Json::parse(text);
    const std::string publicKey = crypto_.keyPair()->publicKey.toStdString();
    const std::string signedText = received["data"].dump() + received["ts"].get<std::string>();
    EXPECT_TRUE(rsaops::verifyPss(signedText, sign->toStdString(), publicKey));

    // Changing one digit of the id, and below it one digit of the timestamp, must each break the
    // signature.
    Json otherData = data;
    otherData["id"] = "123456780";
    EXPECT_FALSE(
        rsaops::verifyPss(otherData.dump() + ts.toStdString(), sign->toStdString(), publicKey));
    EXPECT_FALSE(rsaops::verifyPss(data.dump() + "1700000000001", sign->toStdString(), publicKey));
}

// For an unreadable text `type` is not compared, so those cases leave it empty.
struct ReadCase {
    const char* text;
    bool readable;
    const char* type;
};

class ReadMessage : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadMessage, Table) {
    const auto message = app::readMessage(GetParam().text);
    ASSERT_EQ(message.has_value(), GetParam().readable);
    if (message) {
        EXPECT_EQ(message->type, GetParam().type);
    }
}

// A message needs to be a JSON object whose "type" is a string. "data" may be an object, a plain
// string or absent, while a numeric type, an array, broken JSON and empty text are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadMessage,
    ::testing::Values(ReadCase{R"({"type":"keepalive","data":{}})", true, "keepalive"},
                      ReadCase{R"({"type":"leave","data":"123456789","ts":"1","sign":"x"})", true,
                               "leave"},
                      ReadCase{R"({"type":"peers"})", true, "peers"},
                      ReadCase{R"({"type":7,"data":{}})", false, ""},
                      ReadCase{R"(["type","offer"])", false, ""}, ReadCase{"not json", false, ""},
                      ReadCase{"", false, ""}));

TEST(IceConfig, FirstUriWithItsCredentials) {
    const Json answer{{"username", "1700:telmora-remote"},
                      {"password", "c2VjcmV0"},
                      {"ttl", 86400},
                      {"uris", {"turn:127.0.0.1:3478?transport=udp", "turn:other"}}};
    EXPECT_EQ(app::iceConfigFrom(answer).dump(),
              R"({"iceServers":[{"urls":"turn:127.0.0.1:3478?transport=udp",)"
              R"("username":"1700:telmora-remote","credential":"c2VjcmV0"}]})");
}

// Missing, empty or wrongly typed uris, and an answer that is not an object, all give an empty
// server list and no exception.
TEST(IceConfig, NoServerWithoutUris) {
    for (const Json& answer :
         {Json::object(), Json{{"uris", Json::array()}}, Json{{"uris", "x"}}, Json::array()}) {
        EXPECT_EQ(app::iceConfigFrom(answer).dump(), R"({"iceServers":[]})") << answer.dump();
    }
}

}  // namespace
