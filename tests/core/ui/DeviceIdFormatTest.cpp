#include <gtest/gtest.h>

#include "app/core/ui/DeviceIdFormat.h"

namespace {

using app::formatDeviceIdEdit;
using app::groupDigits;
using app::TextEditValue;

struct GroupCase {
    const char* input;
    const char* expected;
};

// Names the case by its input, with bytes outside printable ASCII written as \xNN so that test
// names stay readable.
void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << '"';
    for (const char* p = c.input; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7f) {
            *os << *p;
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            *os << "\\x" << kHex[byte >> 4] << kHex[byte & 0xf];
        }
    }
    *os << '"';
}

class GroupDigitsTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupDigitsTest, GroupsInThreesFromTheRight) {
    EXPECT_EQ(groupDigits(QString::fromUtf8(GetParam().input)).toStdString(), GetParam().expected);
}

constexpr GroupCase kNumbers[] = {
    {"123456789", "123 456 789"},
    {"1234567890", "1 234 567 890"},
    {"1234", "1 234"},
    {"007", "007"},
    // Blanks already in the text are dropped before grouping.
    {"12 3", "123"},
    {"1 2345 6", "123 456"},
    // The sign and the hex prefix are grouped like any other character.
    {"-12345", "-12 345"},
    {"+1234", "+1 234"},
    {"0x1F2", "0x 1F2"},
    {"0xabcdef", "0x abc def"},
};
INSTANTIATE_TEST_SUITE_P(Numbers, GroupDigitsTest, ::testing::ValuesIn(kNumbers));

constexpr GroupCase kNotNumbers[] = {
    {"12a 45", "12a 45"},
    {"", ""},
    // Nothing but blanks is no number either, so the blanks stay.
    {"  ", "  "},
    {"-", "-"},
    {"+-123 4", "+-123 4"},
    {"0x", "0x"},
    {"0x12g4", "0x12g4"},
    {"12.345", "12.345"},
    // Only the plain blank is ignored, not other white space.
    {"1234\t56", "1234\t56"},
    // Digits of other scripts (here Arabic-Indic) are not decimal digits.
    {"\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4", "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4"},
};
INSTANTIATE_TEST_SUITE_P(NotNumbers, GroupDigitsTest, ::testing::ValuesIn(kNotNumbers));

TextEditValue collapsedAt(const char* text, int cursor) {
    return TextEditValue{QString::fromUtf8(text), cursor, cursor};
}

struct EditCase {
    const char* name;
    TextEditValue oldValue;
    TextEditValue newValue;
    TextEditValue expected;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatDeviceIdEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FormatDeviceIdEditTest, RegroupsAndKeepsTheCharactersRightOfTheCursor) {
    const TextEditValue result = formatDeviceIdEdit(GetParam().oldValue, GetParam().newValue);
    const TextEditValue& expected = GetParam().expected;
    EXPECT_EQ(result.text, expected.text);
    EXPECT_EQ(result.selectionBase, expected.selectionBase);
    EXPECT_EQ(result.selectionExtent, expected.selectionExtent);
    EXPECT_EQ(result.composingStart, expected.composingStart);
    EXPECT_EQ(result.composingEnd, expected.composingEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, FormatDeviceIdEditTest,
    ::testing::Values(
        EditCase{"SeventhDigitAtTheEnd", collapsedAt("123 456", 7), collapsedAt("123 4567", 8),
                 collapsedAt("1 234 567", 9)},
        // The six characters right of the cursor ("56 789") stay right of it.
        EditCase{"DigitInTheMiddle", collapsedAt("123 456 789", 5), collapsedAt("123 4056 789", 6),
                 collapsedAt("1 234 056 789", 7)},
        EditCase{"DeletingADigitRegroups", collapsedAt("1 234 567", 3), collapsedAt("1 34 567", 2),
                 collapsedAt("134 567", 1)},
        EditCase{"Paste", collapsedAt("", 0), collapsedAt("12 34 56 78", 11),
                 collapsedAt("12 345 678", 10)},
        // A selection and a composing range in the edit give way to a collapsed cursor.
        EditCase{"SelectionAndComposingAreReset", collapsedAt("123", 3),
                 TextEditValue{"1234", 1, 4, 3, 4}, collapsedAt("1 234", 5)},
        // Blanks removed left of the cursor can leave fewer characters than were right of it.
        EditCase{"CursorClampedAtTheStart", collapsedAt("1 2 3 4", 0), collapsedAt("1 2 3 4 5", 0),
                 collapsedAt("12 345", 0)},
        EditCase{"TextThatIsNoNumberKeepsItsCursor", collapsedAt("12 45", 2),
                 collapsedAt("12a 45", 3), collapsedAt("12a 45", 3)}));

TEST(FormatDeviceIdEdit, DeletingEverythingLeavesAnEmptyFieldWithItsSelection) {
    const TextEditValue result =
        formatDeviceIdEdit(collapsedAt("1 234", 5), TextEditValue{"", 0, 0, -1, -1});
    EXPECT_TRUE(result.text.isEmpty());
    EXPECT_EQ(result.selectionBase, 0);
    EXPECT_EQ(result.selectionExtent, 0);
}

TEST(FormatDeviceIdEdit, SameTextPassesThroughUntouched) {
    // A cursor move, a selection or input method composing: the text did not change, so nothing
    // is regrouped and the selection and composing range are the user's.
    const TextEditValue moved{"123 456", 2, 5, 1, 3};
    EXPECT_EQ(formatDeviceIdEdit(collapsedAt("123 456", 7), moved), moved);
    // Even text that is not grouped yet stays as it is when it did not change.
    const TextEditValue ungrouped{"123456", 4, 4, -1, -1};
    EXPECT_EQ(formatDeviceIdEdit(ungrouped, ungrouped), ungrouped);
}

}  // namespace

TEST(DeviceIdFromField, RemovesEverySpaceAndNothingElse) {
    EXPECT_EQ(app::deviceIdFromField("318 204 557"), "318204557");
    EXPECT_EQ(app::deviceIdFromField(" 1\t2\u00a03 "), "123");
    EXPECT_EQ(app::deviceIdFromField("12-3x"), "12-3x");
    EXPECT_EQ(app::deviceIdFromField(""), "");
}
