/*
 * Checks how a program's argv becomes a list of UTF-8 strings and which byte sequences count as
 * valid UTF-8. The list tests pass hand-made argument arrays with their count, and a parameterised
 * test runs one comparison over a table of byte strings.
 */
#include <gtest/gtest.h>

#include "runner/common/arguments.h"

namespace {

using runner::utf8Arguments;

TEST(Utf8Arguments, NoArgumentsGiveAnEmptyList) {
    const char* argv[] = {"/opt/telmora/telmora_remote"};
    // The count is 1 because it includes the program's own path.
    EXPECT_TRUE(utf8Arguments(1, argv).empty());
}

TEST(Utf8Arguments, KeepOrderAndBlanksAndLeaveOutTheProgram) {
    const char* argv[] = {"/opt/telmora/telmora_remote", "--flag", "two words", "设备"};
    const std::vector<std::string> expected{"--flag", "two words", "设备"};
    EXPECT_EQ(utf8Arguments(4, argv), expected);
}

TEST(Utf8Arguments, InvalidUtf8BecomesAnEmptyTextInItsPlace) {
    const char* argv[] = {"prog", "a", "\xED\xA0\x80" /* a UTF-16 surrogate */, "b"};
    // The bad argument is replaced rather than dropped, so "b" keeps its index 2.
    const std::vector<std::string> expected{"a", "", "b"};
    EXPECT_EQ(utf8Arguments(4, argv), expected);
}

struct Utf8Case {
    const char* bytes;
    bool valid;
};

class IsValidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(IsValidUtf8, Table) {
    EXPECT_EQ(runner::isValidUtf8(GetParam().bytes), GetParam().valid);
}

// The overlong C0 AF carries the bits of 0x2F, which fit in one byte, and F4 90 80 80 would decode
// to U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidUtf8,
    ::testing::Values(Utf8Case{"", true}, Utf8Case{"plain ascii", true},
                      Utf8Case{"\xC3\xA9", true},                  // é
                      Utf8Case{"\xE8\xAE\xBE\xE5\xA4\x87", true},  // 设备
                      Utf8Case{"\xF0\x9F\x98\x80", true},          // an emoji, four bytes
                      Utf8Case{"\xC0\xAF", false},                 // overlong "/"
                      Utf8Case{"\xE0\x80\xAF", false},             // overlong, three bytes
                      Utf8Case{"\xED\xB0\x80", false},             // low surrogate
                      Utf8Case{"\xF4\x90\x80\x80", false},         // above U+10FFFF
                      Utf8Case{"\xC3", false},                     // cut short
                      Utf8Case{"\x80", false},                     // stray continuation byte
                      Utf8Case{"\xFF", false}));

}  // namespace
