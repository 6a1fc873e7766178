// The key name table: every name the controller sends, the keysym it stands for, and the names it
// does not send.
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/tminput/src/x11/X11KeyNames.h"

namespace tminput {
namespace {

// One row of the table: a name exactly as sent, upper and lower case included, and the keysym it
// must give.
struct NamedKey {
    const char* name;
    KeySym keysym;
};

class KeyNameTable : public ::testing::TestWithParam<NamedKey> {};

TEST_P(KeyNameTable, NameGivesItsKeysym) {
    // The lookup gives an optional. An empty one equals no keysym, so a name missing from the
    // table fails here.
    EXPECT_EQ(keysymForName(GetParam().name), GetParam().keysym);
}

// Several names may share a keysym: "ESCAPE" and "esc" both give XK_Escape. Some rows are easy to
// "correct" by mistake. "PLUS" gives XK_equal, not XK_plus, and "num." gives XK_period, although
// "num*", "num+", "num-" and "num/" give keypad keysyms. "MENU" is the left Alt key, while "Apps"
// gives XK_Menu. The lower-case "l" is accepted next to the capital letters.
INSTANTIATE_TEST_SUITE_P(
    ControllerNames, KeyNameTable,
    ::testing::Values(
        // Letters name keys: the Shift flag decides the case.
        NamedKey{"A", XK_a}, NamedKey{"M", XK_m}, NamedKey{"Z", XK_z}, NamedKey{"0", XK_0},
        NamedKey{"9", XK_9}, NamedKey{"F1", XK_F1}, NamedKey{"F10", XK_F10},
        NamedKey{"F12", XK_F12}, NamedKey{"NUM0", XK_KP_0}, NamedKey{"NUM7", XK_KP_7},
        NamedKey{"NUM9", XK_KP_9}, NamedKey{"SPACE", XK_space}, NamedKey{"QUOTE", XK_apostrophe},
        NamedKey{"COMMA", XK_comma}, NamedKey{"MINUS", XK_minus}, NamedKey{"num.", XK_period},
        NamedKey{"SLASH", XK_slash}, NamedKey{"SEMICOLON", XK_semicolon},
        NamedKey{"PLUS", XK_equal}, NamedKey{"LBRACKET", XK_bracketleft},
        NamedKey{"BACKSLASH", XK_backslash}, NamedKey{"RBRACKET", XK_bracketright},
        NamedKey{"BACKSPACE", XK_BackSpace}, NamedKey{"TAB", XK_Tab}, NamedKey{"ENTER", XK_Return},
        NamedKey{"ESCAPE", XK_Escape}, NamedKey{"DELETE", XK_Delete},
        NamedKey{"CAPITAL", XK_Caps_Lock}, NamedKey{"DOWN", XK_Down}, NamedKey{"LEFT", XK_Left},
        NamedKey{"RIGHT", XK_Right}, NamedKey{"UP", XK_Up}, NamedKey{"END", XK_End},
        NamedKey{"HOME", XK_Home}, NamedKey{"PAGEDOWN", XK_Next}, NamedKey{"PAGEUP", XK_Prior},
        NamedKey{"CLEAR", XK_Clear}, NamedKey{"INSERT", XK_Insert}, NamedKey{"CANCEL", XK_Cancel},
        NamedKey{"EXECUTE", XK_Execute}, NamedKey{"HELP", XK_Help}, NamedKey{"PAUSE", XK_Pause},
        NamedKey{"SELECT", XK_Select}, NamedKey{"PRINT", XK_Print}, NamedKey{"CONVERT", XK_Henkan},
        NamedKey{"FINAL", XK_Hangul_End}, NamedKey{"HANGUL", XK_Hangul},
        NamedKey{"HANJA", XK_Hangul_Hanja}, NamedKey{"JUNJA", XK_Hangul_Jeonja},
        NamedKey{"KANA", XK_Katakana}, NamedKey{"KANJI", XK_Kanji}, NamedKey{"Apps", XK_Menu},
        NamedKey{"SLEEP", XF86XK_Sleep}, NamedKey{"num*", XK_KP_Multiply},
        NamedKey{"num+", XK_KP_Add}, NamedKey{"num-", XK_KP_Subtract},
        NamedKey{"num/", XK_KP_Divide},
        // The modifier keys themselves.
        NamedKey{"CONTROL", XK_Control_L}, NamedKey{"RControl", XK_Control_R},
        NamedKey{"SHIFT", XK_Shift_L}, NamedKey{"RShift", XK_Shift_R}, NamedKey{"MENU", XK_Alt_L},
        NamedKey{"RAlt", XK_Alt_R}, NamedKey{"Meta", XK_Super_L},
        // The on-screen special-keys row.
        NamedKey{"esc", XK_Escape}, NamedKey{"insert", XK_Insert}, NamedKey{"delete", XK_Delete},
        NamedKey{"home", XK_Home}, NamedKey{"end", XK_End}, NamedKey{"pageUp", XK_Prior},
        NamedKey{"pageDown", XK_Next}, NamedKey{"tab", XK_Tab}, NamedKey{"l", XK_l}));

// The parameterised cases above run under the suite name ControllerNames/KeyNameTable, so these
// plain tests form a suite of their own.
TEST(KeyNameTable, NamesTheControllerDoesNotSendGiveNothing) {
    // Most of these are near misses of valid names. Matching is exact, so "Space" and "CONTROL "
    // with its trailing blank fail. Numbers must be in range and without a leading zero: F0, F13
    // and F01 fail, as do NUM10 and NUM01. "a" and "z" fail even though "l" is a name.
    const std::vector<std::string> names = {"",         "GRAVE",
                                            "a",        "z",
                                            "ll",       "space",
                                            "Space",    "Control",
                                            "CONTROL ", "AA",
                                            "F0",       "F13",
                                            "F01",      "FF",
                                            "F1a",      "NUM",
                                            "NUM10",    "NUM01",
                                            "NUMA",     "num",
                                            "num.x",    "num=",
                                            "ESC",      "PageUp",
                                            "f1",       std::string("A\0", 2)};
    // The last name is built with an explicit length of 2 to keep its NUL character. Built from
    // the literal alone it would end at the NUL and become "A", which is valid; a lookup that
    // compared C strings would make the same mistake.
    for (const std::string& name : names) {
        // The quotes make the empty name and the trailing blank visible in a failure message.
        EXPECT_EQ(keysymForName(name), std::nullopt) << '"' << name << '"';
    }
}

TEST(KeyNameTable, ModifierKeysAreRecognisedAsModifiers) {
    struct Case {
        KeySym keysym;
        // Empty for a key that counts as an ordinary key, not as one of the four modifiers.
        std::optional<Modifier> modifier;
    };
    // Both sides of each modifier count, XK_Super_R included, though no name in the table above
    // gives it. Caps Lock and XK_ISO_Level3_Shift are ordinary keys here, and so is XK_Menu, which
    // is not the key that the name "MENU" stands for.
    for (const Case& c : {Case{XK_Control_L, Modifier::Ctrl}, Case{XK_Control_R, Modifier::Ctrl},
                          Case{XK_Shift_L, Modifier::Shift}, Case{XK_Shift_R, Modifier::Shift},
                          Case{XK_Alt_L, Modifier::Alt}, Case{XK_Alt_R, Modifier::Alt},
                          Case{XK_Super_L, Modifier::Meta}, Case{XK_Super_R, Modifier::Meta},
                          Case{XK_Caps_Lock, std::nullopt}, Case{XK_a, std::nullopt},
                          Case{XK_ISO_Level3_Shift, std::nullopt}, Case{XK_Menu, std::nullopt}}) {
        EXPECT_EQ(modifierForKeysym(c.keysym), c.modifier) << "keysym 0x" << std::hex << c.keysym;
    }
}

TEST(KeyNameTable, FlagsPressTheLeftHandModifiers) {
    // These are the keys pressed for a flag when no key of that modifier is held. The planner
    // works in PlatformKey, hence the casts from keysyms.
    const FlagKeys keys = x11FlagKeys();
    EXPECT_EQ(keys.keyFor(Modifier::Ctrl), static_cast<PlatformKey>(XK_Control_L));
    EXPECT_EQ(keys.keyFor(Modifier::Shift), static_cast<PlatformKey>(XK_Shift_L));
    EXPECT_EQ(keys.keyFor(Modifier::Alt), static_cast<PlatformKey>(XK_Alt_L));
    EXPECT_EQ(keys.keyFor(Modifier::Meta), static_cast<PlatformKey>(XK_Super_L));
}

}  // namespace
}  // namespace tminput
