/*
 * Checks how the value of NAME is read from os-release text. A table pairs each text with the
 * expected name, or with nothing, and one parameterised test runs app::osReleaseValue() over it.
 * The rows cover quoting, escapes, line ends, repeated keys, comments and keys that merely end in
 * NAME.
 */
#include <gtest/gtest.h>

#include "app/core/device/facts/OsRelease.h"

namespace {

struct OsReleaseCase {
    const char* label;
    const char* text;
    // Empty when no value is expected, which covers a missing key and also NAME="" with nothing
    // between the quotes.
    std::optional<const char*> name;
};

class OsReleaseNameTest : public testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsReleaseNameTest, ReadsTheNameAsTheShellWould) {
    const auto value = app::osReleaseValue(QString::fromUtf8(GetParam().text), "NAME");
    if (GetParam().name) {
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->toStdString(), *GetParam().name);
    } else {
        // The message is evaluated only if the check fails, and then the value exists, so
        // dereferencing it here is fine.
        EXPECT_FALSE(value.has_value()) << value->toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OsReleaseNameTest,
    testing::Values(OsReleaseCase{"Bare", "ID=arch\nNAME=Arch\n", "Arch"},
                    OsReleaseCase{"DoubleQuoted",
                                  "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                  "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
                                  "Debian GNU/Linux"},
                    OsReleaseCase{"SingleQuoted", "NAME='Fedora Linux'\n", "Fedora Linux"},
                    OsReleaseCase{"Escapes", "NAME=\"My \\\"Own\\\" \\$Linux\\\\\"\n",
                                  "My \"Own\" $Linux\\"},
                    OsReleaseCase{"CarriageReturns", "NAME=\"openSUSE Leap\"\r\nID=opensuse\r\n",
                                  "openSUSE Leap"},
                    OsReleaseCase{"LastOfTwo", "NAME=Old\nNAME=New\n", "New"},
                    OsReleaseCase{"CommentIgnored", "# NAME=Commented\nNAME=Real\n", "Real"},
                    OsReleaseCase{"OnlyACommentedName", "#NAME=Commented\n", std::nullopt},
                    OsReleaseCase{"OtherKeyEndingInName",
                                  "PRETTY_NAME=\"Ubuntu 22.04\"\nCODENAME=jammy\n", std::nullopt},
                    OsReleaseCase{"EmptyValue", "NAME=\"\"\n", std::nullopt},
                    OsReleaseCase{"EmptyText", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
