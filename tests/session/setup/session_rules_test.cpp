// The stateless rules of session set-up: session IDs, who a message is for, the SDP rewrite, the
// shape of descriptions and candidates, and what the view state keeps after a session.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/session/setup/SessionRules.h"

namespace {

using app::Json;

// ---------------------------------------------------------------------------------------------
// Session IDs

TEST(SessionIdTest, HostComesFirstThenCaller) {
    // The order carries meaning: with host 222 and caller 111 the ID is 222-111, and swapping the
    // two would name another session.
    EXPECT_EQ(app::sessionIdFor(QStringLiteral("222"), QStringLiteral("111")),
              QStringLiteral("222-111"));
}

// One session ID, one device ID and whether that device is a part of the session.
struct InvolvesCase {
    const char* sessionId;
    const char* deviceId;
    bool involved;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of InvolvesCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InvolvesCase& c, std::ostream* out) {
    *out << '"' << c.sessionId << "\" with \"" << c.deviceId << '"';
}

class SessionInvolvesTest : public testing::TestWithParam<InvolvesCase> {};

// The ID is split at its first hyphen and the device ID has to equal one of the two parts
// completely: "a-b-c" has the parts "a" and "b-c", so "b" and "c" do not match.
TEST_P(SessionInvolvesTest, MatchesOnlyAWholePart) {
    const InvolvesCase& c = GetParam();
    EXPECT_EQ(
        app::sessionInvolves(QString::fromLatin1(c.sessionId), QString::fromLatin1(c.deviceId)),
        c.involved)
        << "session " << c.sessionId << ", device " << c.deviceId;
}

// The near misses lie on both sides of the hyphen, so a search for contained, leading or trailing
// text would fail here. "11-111" contains "1" several times, yet neither part equals it.
INSTANTIATE_TEST_SUITE_P(
    Rules, SessionInvolvesTest,
    testing::Values(
        // Device 111 leaves: its sessions as host and as caller end, the others stay.
        InvolvesCase{"222-111", "111", true}, InvolvesCase{"111-333", "111", true},
        InvolvesCase{"222-333", "111", false},
        // An ID without a hyphen is compared as a whole.
        InvolvesCase{"111", "111", true}, InvolvesCase{"1111", "111", false},
        InvolvesCase{"11", "111", false},
        // A part that merely starts or ends with the device ID is another device.
        InvolvesCase{"222-1110", "111", false}, InvolvesCase{"1110-222", "111", false},
        InvolvesCase{"222-0111", "111", false}, InvolvesCase{"1-111", "1", true},
        InvolvesCase{"111-1", "1", true}, InvolvesCase{"11-111", "1", false},
        // Only the first hyphen splits: everything after it is the second part.
        InvolvesCase{"a-b-c", "a", true}, InvolvesCase{"a-b-c", "b-c", true},
        InvolvesCase{"a-b-c", "b", false}, InvolvesCase{"a-b-c", "c", false},
        InvolvesCase{"a-b-c", "a-b", false}));

// ---------------------------------------------------------------------------------------------
// Addressing

struct AddressCase {
    // Becomes part of the test's name through the generator below, so it has to be unique within
    // the list and made of letters, digits or underscores.
    const char* name;
    Json data;
    bool forMe;
};

class AddressedToTest : public testing::TestWithParam<AddressCase> {};

// A message is for this device unless it names someone else: a missing or null "to" addresses
// everybody, while any other value has to be the device's own ID as text.
TEST_P(AddressedToTest, OnlyAnotherNamedDeviceExcludesThisOne) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(app::addressedTo(c.data, QStringLiteral("111")), c.forMe) << c.data.dump();
}

// The device is 111 in all cases. The number 111 does not count as the text "111", and an empty
// text is a name that does not match. Data that is no object cannot hold a "to" and so excludes
// nobody.
INSTANTIATE_TEST_SUITE_P(
    Rules, AddressedToTest,
    testing::Values(AddressCase{"NoTo", Json{{"from", "222"}}, true},
                    AddressCase{"NullTo", Json{{"to", nullptr}}, true},
                    AddressCase{"ToSelf", Json{{"to", "111"}, {"from", "222"}}, true},
                    AddressCase{"ToAnother", Json{{"to", "222"}}, false},
                    AddressCase{"ToLongerId", Json{{"to", "1111"}}, false},
                    AddressCase{"ToEmpty", Json{{"to", ""}}, false},
                    AddressCase{"ToNumberOfSelf", Json{{"to", 111}}, false},
                    AddressCase{"ToObject", Json{{"to", Json{{"id", "111"}}}}, false},
                    AddressCase{"DataIsText", Json("222"), true},
                    AddressCase{"DataIsArray", Json::array({"222", "333"}), true},
                    AddressCase{"DataIsNull", Json(), true}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// Numbers are not converted, and null, a missing key and data that is no object all give an empty
// string. A caller therefore cannot tell a missing entry from an empty text.
TEST(DataTextTest, ReadsOnlyTextEntries) {
    const Json data{{"type", "offer"}, {"count", 3}, {"nothing", nullptr}};
    EXPECT_EQ(app::dataText(data, "type"), QStringLiteral("offer"));
    EXPECT_EQ(app::dataText(data, "count"), QString());
    EXPECT_EQ(app::dataText(data, "nothing"), QString());
    EXPECT_EQ(app::dataText(data, "missing"), QString());
    EXPECT_EQ(app::dataText(Json("type"), "type"), QString());
    // Text outside ASCII has to come through the conversion from UTF-8 to QString intact.
    EXPECT_EQ(app::dataText(Json{{"name", "日本"}}, "name"), QStringLiteral("日本"));
}

// ---------------------------------------------------------------------------------------------
// The profile rewrite of local descriptions

TEST(RewriteProfileLevelIdTest, ReplacesEveryOccurrenceAndNothingElse) {
    // The attribute stands once before a semicolon and once at the end of its line, so the rewrite
    // cannot depend on what follows the value.
    const Json description{{"type", "offer"},
                           {"sdp",
                            "v=0\r\na=fmtp:102 profile-level-id=640c1f;packetization-mode=1\r\n"
                            "a=fmtp:104 level-asymmetry-allowed=1;profile-level-id=640c1f\r\n"}};
    const Json rewritten = app::rewriteProfileLevelId(description);
    EXPECT_EQ(rewritten["sdp"].get<std::string>(),
              "v=0\r\na=fmtp:102 profile-level-id=42e032;packetization-mode=1\r\n"
              "a=fmtp:104 level-asymmetry-allowed=1;profile-level-id=42e032\r\n");
    EXPECT_EQ(rewritten["type"], "offer");
    // The other keys keep their place.
    EXPECT_EQ(rewritten.dump(), Json({{"type", "offer"}, {"sdp", rewritten["sdp"]}}).dump());
}

// Nothing separates the two occurrences. A search that went on even one character too far after
// the first replacement would miss the second.
TEST(RewriteProfileLevelIdTest, AdjacentOccurrencesAreAllReplaced) {
    const Json rewritten =
        app::rewriteProfileLevelId(Json{{"sdp", "profile-level-id=640c1fprofile-level-id=640c1f"}});
    EXPECT_EQ(rewritten["sdp"], "profile-level-id=42e032profile-level-id=42e032");
}

TEST(RewriteProfileLevelIdTest, LeavesOtherProfilesAlone) {
    const std::vector<std::string> untouched{
        "a=fmtp:102 profile-level-id=42e032\r\n",    // already the target: not turned back
        "a=fmtp:102 profile-level-id=42e01f\r\n",    // another profile
        "a=fmtp:102 profile-level-id = 640c1f\r\n",  // not the same attribute text
        "",
    };
    // The whole description is compared, not just its sdp, so a change to the type would be
    // noticed too. An empty sdp is valid input and comes back empty.
    for (const std::string& sdp : untouched) {
        const Json description{{"sdp", sdp}, {"type", "answer"}};
        EXPECT_EQ(app::rewriteProfileLevelId(description), description) << sdp;
    }
}

// The rewrite touches an sdp that is text and nothing else. The attribute inside an array, or as
// the whole data, stays as it is, and no missing sdp is added.
TEST(RewriteProfileLevelIdTest, DescriptionWithoutTextSdpIsReturnedUnchanged) {
    const std::vector<Json> descriptions{
        Json{{"type", "offer"}},
        Json{{"sdp", nullptr}, {"type", "offer"}},
        Json{{"sdp", 640}, {"type", "offer"}},
        Json{{"sdp", Json::array({"profile-level-id=640c1f"})}},
        Json("profile-level-id=640c1f"),
        Json(),
    };
    for (const Json& description : descriptions) {
        // Compared as text, so key order and value types have to be unchanged as well.
        EXPECT_EQ(app::rewriteProfileLevelId(description).dump(), description.dump());
    }
}

// ---------------------------------------------------------------------------------------------
// Descriptions and candidates taken from messages

TEST(SessionDescriptionFromTest, KeepsSdpThenTypeWhateverTheInputOrder) {
    // The same content in both orders has to give one text, so the result is built in a fixed
    // order and does not copy the input's.
    const Json typeFirst{{"type", "offer"}, {"sdp", "v=0"}};
    const Json sdpFirst{{"sdp", "v=0"}, {"type", "offer"}};
    for (const Json& input : {typeFirst, sdpFirst}) {
        const std::optional<Json> description = app::sessionDescriptionFrom(input);
        // Asserted, as the next line reads the optional's value.
        ASSERT_TRUE(description) << input.dump();
        EXPECT_EQ(description->dump(), R"({"sdp":"v=0","type":"offer"})");
    }
}

// The sender and the unknown key are left out: what comes back holds sdp and type and nothing
// more.
TEST(SessionDescriptionFromTest, DropsExtraKeys) {
    const std::optional<Json> description = app::sessionDescriptionFrom(
        Json{{"from", "222"}, {"type", "answer"}, {"extra", 1}, {"sdp", "v=0"}});
    ASSERT_TRUE(description);
    EXPECT_EQ(description->dump(), R"({"sdp":"v=0","type":"answer"})");
}

// Both entries have to be present as text. Null counts as missing, a number is not converted, and
// values in an array are not matched up by position; in all these cases the result is empty, not a
// partial description.
TEST(SessionDescriptionFromTest, NeedsBothAsText) {
    const std::vector<Json> invalid{
        Json{{"sdp", "v=0"}},
        Json{{"type", "offer"}},
        Json{{"sdp", nullptr}, {"type", "offer"}},
        Json{{"sdp", "v=0"}, {"type", nullptr}},
        Json{{"sdp", 1}, {"type", "offer"}},
        Json{{"sdp", "v=0"}, {"type", Json::object()}},
        Json::object(),
        Json::array({"v=0", "offer"}),
        Json("v=0"),
        Json(),
    };
    for (const Json& value : invalid) {
        EXPECT_FALSE(app::sessionDescriptionFrom(value)) << value.dump();
    }
}

// One message's data and the candidate expected from it. The empty text can stand for no result
// because even the smallest JSON value has a text of at least one character.
struct CandidateCase {
    const char* name;
    Json input;
    std::string expected;  // the output's JSON text, "" for nothing
};

class IceCandidateFromTest : public testing::TestWithParam<CandidateCase> {};

TEST_P(IceCandidateFromTest, ShapesTheCandidate) {
    const CandidateCase& c = GetParam();
    const std::optional<Json> candidate = app::iceCandidateFrom(c.input);
    if (c.expected.empty()) {
        // The message after the check is built when the check fails, which is exactly when there
        // is a candidate to print, so reading the optional there is valid.
        EXPECT_FALSE(candidate) << candidate->dump();
    } else {
        ASSERT_TRUE(candidate);
        // Compared as text, which fixes the key order candidate, sdpMid, sdpMLineIndex along with
        // the values.
        EXPECT_EQ(candidate->dump(), c.expected);
    }
}

// The candidate has to be text, though it may be empty. A missing mid or index becomes null, while
// one of the wrong type rejects the whole candidate. The index has to be a whole number from 0 up:
// 0 is kept and not taken for missing, -1, 0.5 and "0" are refused, and so is
// 18446744073709551615, the largest unsigned 64-bit value.
INSTANTIATE_TEST_SUITE_P(
    Rules, IceCandidateFromTest,
    testing::Values(
        CandidateCase{"AllFieldsInAnyOrder",
                      Json{{"sdpMLineIndex", 1}, {"sdpMid", "1"}, {"candidate", "c1"}},
                      R"({"candidate":"c1","sdpMid":"1","sdpMLineIndex":1})"},
        CandidateCase{"MissingMidAndIndexBecomeNull", Json{{"candidate", "c1"}},
                      R"({"candidate":"c1","sdpMid":null,"sdpMLineIndex":null})"},
        CandidateCase{"OnlyIndex", Json{{"sdpMLineIndex", 0}, {"candidate", "c1"}},
                      R"({"candidate":"c1","sdpMid":null,"sdpMLineIndex":0})"},
        CandidateCase{"ExtraKeysDropped",
                      Json{{"from", "222"}, {"candidate", "c1"}, {"sdpMid", "0"}, {"to", "111"}},
                      R"({"candidate":"c1","sdpMid":"0","sdpMLineIndex":null})"},
        CandidateCase{"EmptyCandidateTextCounts", Json{{"candidate", ""}},
                      R"({"candidate":"","sdpMid":null,"sdpMLineIndex":null})"},
        CandidateCase{"NoCandidate", Json{{"sdpMid", "0"}, {"sdpMLineIndex", 0}}, ""},
        CandidateCase{"NullCandidate", Json{{"candidate", nullptr}}, ""},
        CandidateCase{"NumberCandidate", Json{{"candidate", 5}}, ""},
        CandidateCase{"TextIndex", Json{{"candidate", "c1"}, {"sdpMLineIndex", "0"}}, ""},
        CandidateCase{"NegativeIndex", Json{{"candidate", "c1"}, {"sdpMLineIndex", -1}}, ""},
        CandidateCase{"FractionalIndex", Json{{"candidate", "c1"}, {"sdpMLineIndex", 0.5}}, ""},
        CandidateCase{
            "HugeIndex",
            Json{{"candidate", "c1"}, {"sdpMLineIndex", Json::parse("18446744073709551615")}}, ""},
        CandidateCase{"ObjectMid", Json{{"candidate", "c1"}, {"sdpMid", Json::object()}}, ""},
        CandidateCase{"NotAnObject", Json("c1"), ""}),
    [](const testing::TestParamInfo<CandidateCase>& info) { return info.param.name; });

}  // namespace
