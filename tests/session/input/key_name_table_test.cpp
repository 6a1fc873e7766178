// The names keys typed on this keyboard are sent under: a shifted key keeps its unshifted name,
// the keysym tells left from right modifiers and the keypad from the main keys.
#include <gtest/gtest.h>

#include <ostream>

#include "app/session/input/KeyNameTable.h"
#include "app/session/input/XKeysyms.h"

namespace {

using app::KeyName;
namespace xk = app::xkeysym;

// Table-driven checks of app::keyNameFor: a row holds a Qt key code, an X keysym, the modifiers
// and the name expected back, and one shared test body runs every row. The suites below group rows
// by kind of key and differ only in data, so a new key needs a row and no new code. Rows often
// come in pairs that differ in one input, which shows which input decides the name. A row
// expecting std::nullopt pins down that the key has no name at all.
struct KeyCase {
    const char* what;
    // Qt reports the character typed, so this changes with Shift: the 1 key is Key_1 plain and
    // Key_Exclam shifted. Zero stands for a key that only its keysym identifies.
    int qtKey;
    // Zero means no keysym was delivered; the lookup then has to manage with the Qt code and the
    // modifiers.
    quint32 keysym;
    Qt::KeyboardModifiers modifiers;
    // Compares equal to a plain string or to std::nullopt, so a row can state either a name or the
    // absence of one.
    KeyName expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// KeyCase. Without it a failing row would be printed as raw bytes instead of by its label.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.what;
}

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
// Tells the keypad from the main keys when there is no keysym: Key_7 with keysym 0 and this flag
// must give "NUM7".
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// Holds no state of its own; it only ties the parameter type to the suite name that each
// INSTANTIATE_TEST_SUITE_P below refers to.
class KeyNameTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyNameTableTest, NamesTheKey) {
    const KeyCase& c = GetParam();
    // The comparison covers the empty case too, so a std::nullopt row fails as soon as the lookup
    // returns any name.
    EXPECT_EQ(app::keyNameFor(c.qtKey, c.keysym, c.modifiers), c.expected);
}

// Letters come out in upper case whether or not Shift is held: 'a' and 'A' both give "A". The q
// row has Qt code 0, so "Q" can only come from the keysym. Shifted digits are mapped back to the
// digit of their key on a US layout, as with '!' to "1" and ')' to "0".
INSTANTIATE_TEST_SUITE_P(LettersAndDigits, KeyNameTableTest,
                         ::testing::Values(KeyCase{"a", Qt::Key_A, 'a', kNone, "A"},
                                           KeyCase{"Shift+a", Qt::Key_A, 'A', kShift, "A"},
                                           KeyCase{"z", Qt::Key_Z, 'z', kNone, "Z"},
                                           KeyCase{"q known by keysym only", 0, 'q', kNone, "Q"},
                                           KeyCase{"0", Qt::Key_0, '0', kNone, "0"},
                                           KeyCase{"9", Qt::Key_9, '9', kNone, "9"},
                                           KeyCase{"Shift+1", Qt::Key_Exclam, '!', kShift, "1"},
                                           KeyCase{"Shift+2", Qt::Key_At, '@', kShift, "2"},
                                           KeyCase{"Shift+8", Qt::Key_Asterisk, '*', kShift, "8"},
                                           KeyCase{"Shift+0", Qt::Key_ParenRight, ')', kShift,
                                                   "0"}));

// Both characters of a key share one name, for example ';' and ':' give "SEMICOLON". The = key is
// named "PLUS" even unshifted, and the main period key shares "num." with the keypad's decimal
// key. The grave accent key has no name in either shift state, so those rows guard against a
// fallback that would invent one.
INSTANTIATE_TEST_SUITE_P(
    Punctuation, KeyNameTableTest,
    ::testing::Values(KeyCase{"space", Qt::Key_Space, ' ', kNone, "SPACE"},
                      KeyCase{"apostrophe", Qt::Key_Apostrophe, '\'', kNone, "QUOTE"},
                      KeyCase{"double quote", Qt::Key_QuoteDbl, '"', kShift, "QUOTE"},
                      KeyCase{";", Qt::Key_Semicolon, ';', kNone, "SEMICOLON"},
                      KeyCase{":", Qt::Key_Colon, ':', kShift, "SEMICOLON"},
                      KeyCase{"=", Qt::Key_Equal, '=', kNone, "PLUS"},
                      KeyCase{"+ on the = key", Qt::Key_Plus, '+', kShift, "PLUS"},
                      KeyCase{",", Qt::Key_Comma, ',', kNone, "COMMA"},
                      KeyCase{"<", Qt::Key_Less, '<', kShift, "COMMA"},
                      KeyCase{"-", Qt::Key_Minus, '-', kNone, "MINUS"},
                      KeyCase{"_", Qt::Key_Underscore, '_', kShift, "MINUS"},
                      KeyCase{"period", Qt::Key_Period, '.', kNone, "num."},
                      KeyCase{">", Qt::Key_Greater, '>', kShift, "num."},
                      KeyCase{"/", Qt::Key_Slash, '/', kNone, "SLASH"},
                      KeyCase{"?", Qt::Key_Question, '?', kShift, "SLASH"},
                      KeyCase{"[", Qt::Key_BracketLeft, '[', kNone, "LBRACKET"},
                      KeyCase{"{", Qt::Key_BraceLeft, '{', kShift, "LBRACKET"},
                      KeyCase{"]", Qt::Key_BracketRight, ']', kNone, "RBRACKET"},
                      KeyCase{"\\", Qt::Key_Backslash, '\\', kNone, "BACKSLASH"},
                      KeyCase{"|", Qt::Key_Bar, '|', kShift, "BACKSLASH"},
                      KeyCase{"grave accent", Qt::Key_QuoteLeft, '`', kNone, std::nullopt},
                      KeyCase{"tilde", Qt::Key_AsciiTilde, '~', kShift, std::nullopt}));

// Shift+Tab arrives as a different Qt key, Key_Backtab, with its own keysym 0xfe20, and must still
// be "TAB". The Menu key is "Apps" because "MENU" is the name the left Alt key gets in the
// Modifiers suite. Sleep has keysym 0 and so must be found by its Qt code. Num Lock and Scroll
// Lock have no name.
INSTANTIATE_TEST_SUITE_P(
    EditingAndNavigation, KeyNameTableTest,
    ::testing::Values(KeyCase{"Backspace", Qt::Key_Backspace, 0xff08, kNone, "BACKSPACE"},
                      KeyCase{"Tab", Qt::Key_Tab, 0xff09, kNone, "TAB"},
                      KeyCase{"Shift+Tab", Qt::Key_Backtab, 0xfe20, kShift, "TAB"},
                      KeyCase{"Return", Qt::Key_Return, 0xff0d, kNone, "ENTER"},
                      KeyCase{"Escape", Qt::Key_Escape, 0xff1b, kNone, "ESCAPE"},
                      KeyCase{"Delete", Qt::Key_Delete, 0xffff, kNone, "DELETE"},
                      KeyCase{"Caps Lock", Qt::Key_CapsLock, 0xffe5, kNone, "CAPITAL"},
                      KeyCase{"Down", Qt::Key_Down, 0xff54, kNone, "DOWN"},
                      KeyCase{"Left", Qt::Key_Left, 0xff51, kNone, "LEFT"},
                      KeyCase{"Right", Qt::Key_Right, 0xff53, kNone, "RIGHT"},
                      KeyCase{"Up", Qt::Key_Up, 0xff52, kNone, "UP"},
                      KeyCase{"End", Qt::Key_End, 0xff57, kNone, "END"},
                      KeyCase{"Home", Qt::Key_Home, 0xff50, kNone, "HOME"},
                      KeyCase{"Page Down", Qt::Key_PageDown, 0xff56, kNone, "PAGEDOWN"},
                      KeyCase{"Page Up", Qt::Key_PageUp, 0xff55, kNone, "PAGEUP"},
                      KeyCase{"Insert", Qt::Key_Insert, 0xff63, kNone, "INSERT"},
                      KeyCase{"Clear", Qt::Key_Clear, 0xff0b, kNone, "CLEAR"},
                      KeyCase{"Cancel", Qt::Key_Cancel, 0xff69, kNone, "CANCEL"},
                      KeyCase{"Execute", Qt::Key_Execute, 0xff62, kNone, "EXECUTE"},
                      KeyCase{"Help", Qt::Key_Help, 0xff6a, kNone, "HELP"},
                      KeyCase{"Pause", Qt::Key_Pause, 0xff13, kNone, "PAUSE"},
                      KeyCase{"Select", Qt::Key_Select, 0xff60, kNone, "SELECT"},
                      KeyCase{"Print", Qt::Key_Print, 0xff61, kNone, "PRINT"},
                      KeyCase{"Menu", Qt::Key_Menu, 0xff67, kNone, "Apps"},
                      KeyCase{"Sleep", Qt::Key_Sleep, 0, kNone, "SLEEP"},
                      KeyCase{"Num Lock", Qt::Key_NumLock, 0xff7f, kNone, std::nullopt},
                      KeyCase{"Scroll Lock", Qt::Key_ScrollLock, 0xff14, kNone, std::nullopt}));

// The function keysyms run in sequence from F1 at 0xffbe, so F7 is 0xffbe + 6 = 0xffc4 and F12 is
// 0xffbe + 11 = 0xffc9. F13 at 0xffca is the first one past the named range and checks its upper
// end.
INSTANTIATE_TEST_SUITE_P(
    FunctionAndInputMethodKeys, KeyNameTableTest,
    ::testing::Values(KeyCase{"F1", Qt::Key_F1, 0xffbe, kNone, "F1"},
                      KeyCase{"F7", Qt::Key_F7, 0xffc4, kNone, "F7"},
                      KeyCase{"F12", Qt::Key_F12, 0xffc9, kNone, "F12"},
                      KeyCase{"F13", Qt::Key_F13, 0xffca, kNone, std::nullopt},
                      KeyCase{"Henkan", Qt::Key_Henkan, 0xff23, kNone, "CONVERT"},
                      KeyCase{"Hangul", Qt::Key_Hangul, 0xff31, kNone, "HANGUL"},
                      KeyCase{"Hanja", Qt::Key_Hangul_Hanja, 0xff34, kNone, "HANJA"},
                      KeyCase{"Jeonja", Qt::Key_Hangul_Jeonja, 0xff38, kNone, "JUNJA"},
                      KeyCase{"Kana", Qt::Key_Kana_Lock, 0xff2d, kNone, "KANA"},
                      KeyCase{"Kanji", Qt::Key_Kanji, 0xff21, kNone, "KANJI"}));

// Here the same Qt codes as on the main keys must give other names: Key_Plus is "PLUS" there and
// "num+" here. The keysym outranks the Qt code, so KP_Decimal that types a comma is still "num."
// and not "COMMA". Keypad Enter and = have no name, although Return gives "ENTER" and the main =
// gives "PLUS". With Num Lock off, the keys take their navigation names, such as "HOME", in spite
// of the keypad flag.
INSTANTIATE_TEST_SUITE_P(
    Keypad, KeyNameTableTest,
    ::testing::Values(
        KeyCase{"KP_0", Qt::Key_0, xk::kKp0, kPad, "NUM0"},
        KeyCase{"KP_9", Qt::Key_9, xk::kKp9, kPad, "NUM9"},
        KeyCase{"keypad 7 without keysym", Qt::Key_7, 0, kPad, "NUM7"},
        KeyCase{"KP_Multiply", Qt::Key_Asterisk, xk::kKpMultiply, kPad, "num*"},
        KeyCase{"keypad * without keysym", Qt::Key_Asterisk, 0, kPad, "num*"},
        KeyCase{"KP_Add", Qt::Key_Plus, xk::kKpAdd, kPad, "num+"},
        KeyCase{"KP_Subtract", Qt::Key_Minus, xk::kKpSubtract, kPad, "num-"},
        KeyCase{"KP_Decimal", Qt::Key_Period, xk::kKpDecimal, kPad, "num."},
        KeyCase{"KP_Decimal typing a comma", Qt::Key_Comma, xk::kKpDecimal, kPad, "num."},
        KeyCase{"KP_Divide", Qt::Key_Slash, xk::kKpDivide, kPad, "num/"},
        KeyCase{"KP_Enter", Qt::Key_Enter, xk::kKpEnter, kPad, std::nullopt},
        KeyCase{"keypad Enter without keysym", Qt::Key_Enter, 0, kPad, std::nullopt},
        KeyCase{"KP_Equal", Qt::Key_Equal, xk::kKpEqual, kPad, std::nullopt},
        KeyCase{"KP_Home (Num Lock off)", Qt::Key_Home, xk::kKpHome, kPad, "HOME"},
        KeyCase{"KP_Delete (Num Lock off)", Qt::Key_Delete, xk::kKpDelete, kPad, "DELETE"}));

// Qt gives one code for both Control keys, so only the keysym separates "CONTROL" from "RControl";
// with keysym 0 the left name is used. Key_Meta is ambiguous: with the Meta_L keysym, which Alt
// may yield under Shift, it is "MENU", but with no keysym it is "Meta". A lookup that trusted the
// Qt code first would get the former wrong. The two Super keys share one name, and AltGr counts as
// the right Alt.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, KeyNameTableTest,
    ::testing::Values(KeyCase{"Control_L", Qt::Key_Control, xk::kControlL, kNone, "CONTROL"},
                      KeyCase{"Control_R", Qt::Key_Control, xk::kControlR, kNone, "RControl"},
                      KeyCase{"Control, side unknown", Qt::Key_Control, 0, kNone, "CONTROL"},
                      KeyCase{"Shift_L", Qt::Key_Shift, xk::kShiftL, kNone, "SHIFT"},
                      KeyCase{"Shift_R", Qt::Key_Shift, xk::kShiftR, kNone, "RShift"},
                      KeyCase{"Alt_L", Qt::Key_Alt, xk::kAltL, kNone, "MENU"},
                      KeyCase{"Alt_R", Qt::Key_Alt, xk::kAltR, kNone, "RAlt"},
                      KeyCase{"AltGr", Qt::Key_AltGr, xk::kIsoLevel3Shift, kNone, "RAlt"},
                      KeyCase{"Alt_L under Shift", Qt::Key_Meta, xk::kMetaL, kShift, "MENU"},
                      KeyCase{"Super_L", Qt::Key_Super_L, xk::kSuperL, kNone, "Meta"},
                      KeyCase{"Super_R", Qt::Key_Super_R, xk::kSuperR, kNone, "Meta"},
                      KeyCase{"Meta, side unknown", Qt::Key_Meta, 0, kNone, "Meta"}));

}  // namespace
